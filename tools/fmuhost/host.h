// The whole fmuhost program, callable from tests.
#ifndef FMUHOST_HOST_H
#define FMUHOST_HOST_H

#include <string>
#include <vector>

namespace fmuhost {

// args excludes the program name; returns the exit status: 0 success,
// 1 simulation or FMU failure, 2 bad command line.
int runHost(const std::vector<std::string>& args);

}  // namespace fmuhost

#endif
