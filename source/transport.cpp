// Transport operator: a delay line whose abscissa is a travelled distance,
// describing a distribution over the moving unit window [s, s+1].
#include <math.h>

#include "dsblock5.h"
#include "messages.h"

// Stores a profile over a window one unit of distance wide in a ring buffer whose abscissae rise
// from the oldest slot to the newest. Each step first stores the value entering at one end of the
// window and then reads the value leaving at the other. With positiveVelocity 0, in1 enters at s +
// 1 and out0 is read at s; otherwise in0 enters at s and out1 is read at s + 1. The search slot
// persists between steps, so storing must move it whenever its point is dropped.
static int32_t nextSlot(const DelayBuffer* line, int32_t i) {
    return i + 1 == line->capacity ? 0 : i + 1;
}

static int32_t previousSlot(const DelayBuffer* line, int32_t i) {
    return i == 0 ? line->capacity - 1 : i - 1;
}

static DelayBuffer* checkedLine(int32_t number) {
    DelayBuffer* line = delayLine((double)number);
    if (!line) modelErrorFormat("Transport line %d does not exist.\n", (int)number);
    return line;
}

static int32_t transportInitLine(int32_t size, double b, double c) {
    if (size < 4) {
        modelErrorFormat("The size of a transport line (= %d) must be at least 4 points.\n",
                         (int)size);
        return -1;
    }
    int32_t number = (int32_t)(delayCreate(1, size, b + 1, c) + 0.1);
    DelayBuffer* line = delayLine(number);
    if (!line || !line->times) return number;
    // Lays out m + 4 points of equal value: both window ends, a point 1e-9 inside each, and m cell
    // midpoints between. Capacity 100 gives m = 10 and 14 points; below 10, m is 0 and the four
    // end points remain, hence the minimum size.
    int32_t m = line->capacity / 10;
    double* t = line->times;
    t[0] = b;
    t[1] = b + 1e-9;
    for (int32_t j = 0; j < m; ++j) t[2 + j] = b + (j + 0.5) / m;
    t[m + 2] = (b + 1) - 1e-9;
    t[m + 3] = b + 1;
    for (int32_t j = 0; j < m + 4; ++j) line->values[j] = c;
    line->newest = m + 3;
    return number;
}

static void transportStore(DelayBuffer* line, double in0, double in1, double s,
                           int32_t positiveVelocity) {
    // An end point slides along until it is this far from its neighbour, and only then is a new
    // slot taken. For capacity 100 the gap is 0.007: with points at 1.000 and 1.005, storing 1.006
    // overwrites the second, while 1.008 adds a third.
    double gap = 0.7 / line->capacity;
    double* t = line->times;
    if (positiveVelocity == 0) {
        double p = s + 1;
        int32_t k = line->newest;
        if (t[k] == p) {
        } else if (p > t[k]) {
            // With a single stored point there is no neighbour to merge with.
            if (k == line->oldest || fabs(t[previousSlot(line, k)] - p) >= gap) {
                k = nextSlot(line, line->newest);
                // The ring is full, so the oldest point gives way to the new one, and a search
                // slot resting on it moves along.
                if (k == line->oldest) {
                    int32_t moved = nextSlot(line, line->oldest);
                    if (line->search == line->oldest) line->search = moved;
                    line->oldest = moved;
                }
            }
        } else {
            // The window has moved back, so points beyond p are dropped. With 1.0, 1.2 and 1.4
            // stored and p = 1.1, the walk stops at the slot of 1.2, which then becomes the newest
            // point at 1.1.
            while (k != line->oldest && t[previousSlot(line, k)] > p) {
                int32_t previous = previousSlot(line, k);
                if (line->search == k) line->search = previous;
                k = previous;
            }
        }
        line->newest = k;
        t[k] = p;
        line->values[k] = in1;
    } else {
        // Mirror image of the branch above: the line grows downwards at its oldest end, and a full
        // ring gives up its newest point.
        double p = s;
        int32_t k = line->oldest;
        if (t[k] == p) {
        } else if (p < t[k]) {
            if (k == line->newest || fabs(t[nextSlot(line, k)] - p) >= gap) {
                k = previousSlot(line, line->oldest);
                if (k == line->newest) {
                    int32_t moved = previousSlot(line, line->newest);
                    if (line->search == line->newest) line->search = moved;
                    line->newest = moved;
                }
            }
        } else {
            while (k != line->newest && t[nextSlot(line, k)] < p) {
                int32_t next = nextSlot(line, k);
                if (line->search == k) line->search = next;
                k = next;
            }
        }
        line->oldest = k;
        t[k] = p;
        line->values[k] = in0;
    }
}

static TransportOutputs transportRead(DelayBuffer* line, double in0, double in1, double s,
                                      int32_t positiveVelocity) {
    // Only the output at the leaving end is replaced below; the other one passes its input
    // through.
    TransportOutputs out = {in0, in1};
    const double* t = line->times;
    const double* v = line->values;
    // Starting from the slot of the previous read keeps the search short when s changes little.
    int32_t e = line->search;
    double q;
    // The backward moves stop at the oldest point: the slot before it holds none.
    if (positiveVelocity == 0) {
        q = s;
        while (q >= t[e] && e != line->newest) e = nextSlot(line, e);
        while (e != line->oldest && previousSlot(line, e) != line->oldest &&
               t[previousSlot(line, e)] >= q)
            e = previousSlot(line, e);
    } else {
        q = s + 1;
        while (q > t[e] && e != line->newest) e = nextSlot(line, e);
        while (e != line->oldest && previousSlot(line, e) != line->oldest &&
               t[previousSlot(line, e)] > q)
            e = previousSlot(line, e);
    }
    line->search = e;
    double result;
    // The search stays on the oldest slot only when there is no later point to move to or q does
    // not lie beyond it, so its value is used without interpolation.
    if (e == line->oldest) {
        result = v[e];
    } else {
        int32_t j = previousSlot(line, e);
        // Positions outside the two points take the nearer value, which also keeps equal abscissae
        // from reaching the division. Between 0.2 with value 10 and 0.4 with value 20, q = 0.25
        // gives 12.5.
        if (t[j] >= q)
            result = v[j];
        else if (q >= t[e])
            result = v[e];
        else
            result = v[j] + (v[e] - v[j]) * (q - t[j]) / (t[e] - t[j]);
    }
    if (positiveVelocity == 0)
        out.out0 = result;
    else
        out.out1 = result;
    return out;
}

static TransportOutputs transportStep(int32_t number, double in0, double in1, double s,
                                      int32_t positiveVelocity) {
    DelayBuffer* line = checkedLine(number);
    if (!line || !line->times) {
        TransportOutputs out = {in0, in1};
        return out;
    }
    // Storing must come first: after a move longer than the window, the position to read lies
    // between the former end point and the new one.
    transportStore(line, in0, in1, s, positiveVelocity);
    return transportRead(line, in0, in1, s, positiveVelocity);
}

int32_t transportCreate(int32_t size, double x0, int32_t unused, RealArray p, RealArray w) {
    (void)unused;
    int32_t k = (w.ndims >= 1 && w.dims[0] > 0) ? w.dims[0] : 0;
    if (k == 0) return transportInitLine(size, x0, 0.0);
    // Surplus points are ignored, but each initial value needs a position.
    if (p.ndims < 1 || p.dims[0] < k) {
        modelErrorFormat("Transport line: %d initial values but only %d initial points.\n", (int)k,
                         (int)(p.ndims >= 1 ? p.dims[0] : 0));
        return -1;
    }
    // Starts at the last point and replays the others downwards, so p must rise or stored points
    // would be dropped again. With x0 = 0, p = {0, 0.5, 1} and w = {1, 2, 3}, the line starts flat
    // at 3 from 1 upwards, then receives 2 at 0.5 and 1 at 0.
    int32_t number = transportInitLine(size, x0 + p.data[k - 1], w.data[k - 1]);
    for (int32_t i = k - 2; i >= 0; --i)
        transportStep(number, w.data[i], w.data[i], x0 + p.data[i], 1);
    return number;
}

TransportOutputs transportEvaluate(int32_t line, double in0, double in1, double x,
                                   int32_t positiveVelocity) {
    // The window moves against x, so a growing x lowers s and new values enter at the low end.
    return transportStep(line, in0, in1, -x, positiveVelocity);
}
