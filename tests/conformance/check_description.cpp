// check_model_description <modelDescription.xml> <2.0|1.0>: prints every
// rule the description breaks; exit status 0 when none, 1 otherwise.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "description_rules.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <modelDescription.xml> <2.0|1.0>\n", argv[0]);
        // Status 2 keeps a failed call apart from status 1, a description with problems.
        return 2;
    }
    // Binary mode hands the parser the bytes as they are on disk, so the byte offset in an XML
    // error fits the file.
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot be read\n", argv[1]);
        return 2;
    }
    std::stringstream text;
    // An empty file leaves the text empty, which the check reports as a problem.
    text << in.rdbuf();
    const std::vector<std::string> problems =
        conformance::checkModelDescription(text.str(), argv[2]);
    for (const std::string& problem : problems) {
        std::printf("%s: %s\n", argv[1], problem.c_str());
    }
    if (!problems.empty()) {
        std::printf("%s: %zu problem(s)\n", argv[1], problems.size());
        return 1;
    }
    std::printf("%s: conforms to FMI %s\n", argv[1], argv[2]);
    return 0;
}
