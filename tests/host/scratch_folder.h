// Scratch files of the host's tests: a fresh folder below the test's
// temporary folder, removed again with the object, edited FMU copies, and
// host runs that unpack into a folder of the test's.
#ifndef HOST_TESTS_SCRATCH_FOLDER_H
#define HOST_TESTS_SCRATCH_FOLDER_H

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>

#include "host.h"

namespace hosttest {

inline std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// runHost with the unpack folder below tmpdir; stderr comes back.
inline int runHostUnpackingIn(const std::string& tmpdir, const std::vector<std::string>& args,
                              std::string& errors) {
    const char* saved = std::getenv("TMPDIR");
    const std::string previous = saved != nullptr ? saved : "";
    setenv("TMPDIR", tmpdir.c_str(), 1);
    ::testing::internal::CaptureStderr();
    const int status = fmuhost::runHost(args);
    errors = ::testing::internal::GetCapturedStderr();
    if (saved != nullptr) {
        setenv("TMPDIR", previous.c_str(), 1);
    } else {
        unsetenv("TMPDIR");
    }
    return status;
}

class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& prefix) {
        std::string pattern = ::testing::TempDir() + prefix + "_XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (mkdtemp(name.data()) == nullptr) {
            ADD_FAILURE() << "cannot create " << pattern;
        }
        path_ = name.data();
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A copy of the FMU folder from at to, with the first text in its model
// description replaced; returns the copy's path.
inline std::string copyWithDescriptionEdit(const std::string& from, const std::string& to,
                                           const std::string& text,
                                           const std::string& replacement) {
    std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
    const std::string path = to + "/modelDescription.xml";
    std::ifstream in(path);
    std::stringstream content;
    content << in.rdbuf();
    in.close();
    std::string xml = content.str();
    const std::string::size_type at = xml.find(text);
    EXPECT_NE(at, std::string::npos) << text;
    if (at != std::string::npos) {
        xml.replace(at, text.size(), replacement);
    }
    std::ofstream(path) << xml;
    return to;
}

}  // namespace hosttest

#endif
