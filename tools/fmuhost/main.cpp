/*
 * Passes the arguments after the program name to runHost and returns its status.
 */
#include <string>
#include <vector>

#include "host.h"

int main(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        args.push_back(argv[i]);
    }
    return fmuhost::runHost(args);
}
