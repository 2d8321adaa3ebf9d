// Result output of an instance: a ring of result points that reaches the
// result file (named after the instance) when the host promises not to go
// back, when the ring is full, and at terminate. Only entered while the
// instance's resultGenerationOn is 1.
#ifndef FMI2RESULTWRITER_H
#define FMI2RESULTWRITER_H

#include <stdint.h>

#include "fmi2Instance.h"
#include "fmi2MatrixFile.h"

enum { resultRingSize = 384, resultRingStep = 64, resultPathSize = 256 };

struct ResultPoint {
    double time;
    double* dp;
    double* x;
    double* xd;
    double* y;
    double* u;
    double* w;
};

struct ResultWriter {
    Trajectory trajectory;
    const char** signalNames;
    const char** signalDescriptions;
    int32_t* signalInfo;
    float* parameterRows;
    float* dataRow;
    int32_t signalCount;
    int32_t* categoryIndices[7];
    char* filePath;
    MatrixFile file;
    int32_t fileOpen;
    int32_t tablesBuilt;
    double lastStoredTime;
    double lastFlushedTime;
    double lastWarnedTime;
    ResultPoint** points;
    int32_t capacity;
    int32_t head;
    int32_t tail;
    int32_t buffered;
    int32_t bufferFullWarned;
    // After a failed extension the ring keeps the records that have arrays.
    int32_t extensionFailed;
};

// The collection context that a taking-part start-value function reads.
enum ResultWriterCommand {
    resultIdle = 0,
    resultCount = 1,
    resultBuild = 2,
    resultRegister = 3,
    resultCheck = 4,
    resultStartData1 = 5,
    resultOpen = 6,
    resultStartRow = 7,
    resultAppend = 8,
    resultClose = 9
};

struct ResultCollection {
    int32_t mode;
    int32_t data1Signals;
    int32_t otherSignals;
    int32_t data2Signals;
    int32_t** categoryIndices;
    const char** signalNames;
    const char** signalDescriptions;
    int32_t* signalInfo;
    int32_t nextSignal;
    int32_t expectedSignals;
    float* currentRow;
    double* values[7];
};

extern "C" ResultCollection resultCollection;

void setUpResultWriter(FmuInstance* instance);
void storeResultPoint(FmuInstance* instance, int32_t force);
void flushResultPoints(FmuInstance* instance);
void finishResultWriter(FmuInstance* instance);

// The command machine; 0 success, 1 failure (text on standard error).
int resultWriterCommand(int32_t command, ResultWriter* writer, double time, double value,
                        double* dp, double* x, double* xd, double* y, double* u, double* w);

#endif
