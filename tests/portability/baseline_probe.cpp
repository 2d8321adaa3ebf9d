// A library linked as every deliverable is, exporting the C library calls
// the deliverables bind to their first symbol versions, and the runtime's
// resource folder (found from the library's own path).
#include <fcntl.h>
#include <math.h>
#include <sys/stat.h>

#include "builtins.h"

#define PROBE extern "C" __attribute__((visibility("default")))

PROBE int probeFstat(int fd, struct stat* status) { return fstat(fd, status); }
PROBE int probeFcntl(int fd, int command, int argument) { return fcntl(fd, command, argument); }
PROBE double probePow(double x, double y) { return pow(x, y); }
PROBE float probeLogf(float x) { return logf(x); }
PROBE const char* probeResourceFolder(void) { return resourceFolder(); }
