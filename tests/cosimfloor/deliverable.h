// A deliverable library driven as a co-simulation host drives it: loaded
// with dlopen, instantiated, initialized and stepped through its exported
// FMI functions (FMI 2.0, or FMI 1.0 with prefixed names), every output read
// after every step, and the statistics of its integrator taken from the
// message it logs at terminate.
#ifndef COSIMFLOOR_DELIVERABLE_H
#define COSIMFLOOR_DELIVERABLE_H

#include <stdint.h>

#include <string>
#include <vector>

#include "floor.h"

struct DeliverableInfo {
    const char* name;    // library and model identifier
    const char* folder;  // deliverables/<folder>/ in a build tree
    int fmiVersion;      // 1 or 2
    const char* guid;
    double tolerance;               // relative tolerance set up (FMI 2.0 only)
    std::vector<uint32_t> outputs;  // value references read after every step
    double span;                    // simulated span of a benchmark run, seconds
    std::vector<uint32_t> inputs;   // real inputs set before initialization
    std::vector<double> inputValues;
};

// Deliverables whose models have states.
const std::vector<DeliverableInfo>& deliverablesWithStates();
const DeliverableInfo* findDeliverable(const std::string& name);

class DeliverableRun {
public:
    // Loads the library; empty error() on success.
    explicit DeliverableRun(const DeliverableInfo& info, const std::string& libraryPath);
    ~DeliverableRun();
    const std::string& error() const { return error_; }

    // Instantiate and initialize at startTime.
    bool start(double startTime);
    // One communication step from the current point; reads every output.
    bool step(double stepSize);
    // Outputs of the last step.
    const std::vector<double>& outputs() const { return values_; }
    double time() const { return time_; }
    // Terminate with debug logging on, parse the statistics, free.
    bool finish(FloorCounts* counts);

private:
    bool setInputs();
    struct Api;
    const DeliverableInfo& info_;
    void* library_ = nullptr;
    Api* api_ = nullptr;
    void* component_ = nullptr;
    double time_ = 0.0;
    std::vector<double> values_;
    std::string error_;
};

// Parses "Sundials CVode Statistics" as the integrator logs it; false when
// a count is missing.
bool parseStatistics(const std::string& text, FloorCounts* counts);
// Calls of the host's allocation callback so far.
extern long hostAllocationCount;
// Log text collected while finish() runs.
std::string& collectedLog();

#endif
