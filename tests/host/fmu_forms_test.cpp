// The forms of FMU the host runs (FMI 2.0 in the release-candidate forms,
// FMI 1.0) and those it refuses: the final FMI 2.0 form, told apart by its
// library's fmi2* calls, and any other fmiVersion (FMI 3.0). A refusal is
// one line that names the form found and the forms the host runs, and
// leaves no unpacked folder and no result file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>

#include "host.h"
#include "scratch_folder.h"
#include "zip_maker.h"

namespace {

using hosttest::readFile;

// The FMU folder packed as an archive at path.
std::string pack(const std::string& folder, const std::string& path) {
    std::vector<ziptest::TestEntry> entries;
    for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
        if (item.is_regular_file()) {
            entries.push_back({std::filesystem::relative(item.path(), folder).string(),
                               readFile(item.path().string()), true});
        }
    }
    std::ofstream(path, std::ios::binary) << ziptest::makeZip(entries);
    return path;
}

class HostForms : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directory(tmp_); }

    int run(const std::vector<std::string>& args, std::string& errors) {
        return hosttest::runHostUnpackingIn(tmp_, args, errors);
    }

    hosttest::ScratchFolder folder_{"host_forms"};
    const std::string dir_ = folder_.path();
    const std::string tmp_ = dir_ + "/tmp";
};

TEST_F(HostForms, FormsTheHostDoesNotRunAreNamedInOneLine) {
    const std::string runs =
        "; it runs FMI 2.0 FMUs in the release-candidate forms (libraries that export "
        "fmiInstantiate) and FMI 1.0 FMUs (libraries that export fmiInstantiateModel or "
        "fmiInstantiateSlave prefixed with the model identifier)\n";
    const std::string third = hosttest::copyWithDescriptionEdit(
        HOST_FAKE_DIR, dir_ + "/third", "fmiVersion=\"2.0\" modelName=\"HostFake\"\n    guid=",
        "fmiVersion=\"3.0\" modelName=\"HostFake\"\n    instantiationToken=");
    const std::string final2 = HOST_FAKE_FINAL_DIR;
    const std::string thirdLine =
        "fmuhost: error: the FMU has fmiVersion '3.0', a form fmuhost does not run" + runs;
    const std::string finalLine =
        "fmuhost: error: the FMU has the final FMI 2.0 form (its library exports "
        "fmi2Instantiate), a form fmuhost does not run" +
        runs;
    struct Case {
        const char* label;
        std::vector<std::string> args;
        int status;
        std::string errors;
    };
    const std::vector<Case> cases = {
        {"FMI 3.0, a folder", {third}, 1, thirdLine},
        {"FMI 3.0, an archive", {pack(third, dir_ + "/third.fmu")}, 1, thirdLine},
        {"final FMI 2.0, a folder", {final2}, 1, finalLine},
        {"final FMI 2.0, an archive", {pack(final2, dir_ + "/final.fmu")}, 1, finalLine},
        {"final FMI 2.0, model exchange", {final2, "--interface-type", "me"}, 1, finalLine},
        {"the second release-candidate form", {HOST_FAKE_FMU}, 0, ""},
        {"FMI 1.0", {pack(HOST_FAKE1_DIR, dir_ + "/one.fmu")}, 0, ""},
    };
    const std::string out = dir_ + "/out.csv";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--output-file", out, "--stop-time", "0.1"});
        std::string errors;
        EXPECT_EQ(run(args, errors), c.status);
        EXPECT_EQ(errors, c.errors);
        EXPECT_TRUE(std::filesystem::is_empty(tmp_)) << "an unpacked folder is left";
        EXPECT_EQ(std::filesystem::exists(out), c.status == 0);
        std::filesystem::remove(out);
    }
}

}  // namespace
