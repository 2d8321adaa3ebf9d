// Delay store and evaluate pair on lines made by delayCreate. A store moves
// two ring indices and a read moves one from where the last read ended, so
// neither costs more with a longer history.
#include "delaypair.h"

#include <stdio.h>

#include "dsblock5.h"
#include "messages.h"

static int32_t nextSlot(const DelayBuffer* line, int32_t k) {
    return k == line->capacity - 1 ? 0 : k + 1;
}

static int32_t previousSlot(const DelayBuffer* line, int32_t k) {
    return k == 0 ? line->capacity - 1 : k - 1;
}

// Whether slot k holds a stored point (lies from oldest to newest).
static int32_t holdsPoint(const DelayBuffer* line, int32_t k) {
    int32_t n = line->capacity;
    int32_t offset = (k - line->oldest + n) % n;
    int32_t last = (line->newest - line->oldest + n) % n;
    return k >= 0 && k < n && offset <= last;
}

double delayUpdate(double number, double delayTime, double time, double value) {
    DelayBuffer* line = delayLine(number);
    double* times = line->times;
    // Drop the points not older than the new one, never walking past the
    // oldest; when even that one goes, the line keeps only the new point.
    int32_t emptied = 0;
    while (times[line->newest] >= time) {
        if (line->newest == line->oldest) {
            emptied = 1;
            break;
        }
        line->newest = previousSlot(line, line->newest);
    }
    if (!emptied) {
        line->newest = nextSlot(line, line->newest);
        if (line->newest == line->oldest) line->oldest = nextSlot(line, line->oldest);
    }
    times[line->newest] = time;
    line->values[line->newest] = value;
    return delayRead(&number, &delayTime, &time);
}

double delayRead(const double* number, const double* delayTime, const double* time) {
    DelayBuffer* line = delayLine(*number);
    const double* times = line->times;
    const double* values = line->values;
    line->delayMax = *delayTime;
    double target = *time - *delayTime;

    if (line->oldest == line->newest) {
        // A single point: only its own time can be read.
        if (target == times[line->newest] || target > times[line->newest]) {
            line->search = line->newest;
            return values[line->newest];
        }
    } else if (target > times[line->newest]) {
        line->search = line->newest;
    } else if (!(times[line->oldest] > target)) {
        // A store may have dropped the slot where the last read ended.
        if (!holdsPoint(line, line->search)) line->search = line->newest;
        if (target > times[line->search]) {
            while (times[line->search] < target) {
                line->search = nextSlot(line, line->search);
            }
        } else {
            while (line->search != line->oldest) {
                line->search = previousSlot(line, line->search);
                if (times[line->search] < target) break;
            }
            line->search = nextSlot(line, line->search);
        }
    }
    if (line->oldest == line->newest || times[line->oldest] > target) {
        char text[512];
        snprintf(text, sizeof text,
                 "Extrapolation to past occured in Delay-Block No. %d: \n"
                 "Buffersize(=%g) too small or DelayTime(=%g sec) too big\n"
                 "for chosen simulation settings\n"
                 "You might increase the double Buffersize=... in varnok/source/dsblock5",
                 (int)(*number + 0.1), (double)line->capacity, *delayTime);
        modelError(text);
        return values[line->newest];
    }
    int32_t i = line->search;
    int32_t j = previousSlot(line, i);
    return (values[i] - values[j]) * (target - times[j]) / (times[i] - times[j]) + values[j];
}
