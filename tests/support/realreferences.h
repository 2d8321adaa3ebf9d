// Value references of every Real variable of a model description, read with
// plain text search (the programs that use this compare deliverables and
// carry no XML reader of their own).
#ifndef SIM_TEST_REALREFERENCES_H
#define SIM_TEST_REALREFERENCES_H

#include <stdint.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

inline std::vector<uint32_t> realReferences(const std::string& path) {
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    const std::string xml = all.str();
    std::vector<uint32_t> refs;
    size_t at = 0;
    while ((at = xml.find("<ScalarVariable", at)) != std::string::npos) {
        size_t end = xml.find("</ScalarVariable>", at);
        if (end == std::string::npos) break;
        std::string block = xml.substr(at, end - at);
        size_t vr = block.find("valueReference=\"");
        if (vr != std::string::npos && block.find("<Real") != std::string::npos)
            refs.push_back((uint32_t)strtoul(block.c_str() + vr + 16, nullptr, 10));
        at = end;
    }
    return refs;
}

#endif
