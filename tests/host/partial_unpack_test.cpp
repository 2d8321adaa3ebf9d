// The host unpacks only what it runs: entries it leaves packed are never
// read (a damaged one does not stop the run), while the checks of the
// whole archive still count every entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>
#include <sys/stat.h>

#include "host.h"
#include "scratch_folder.h"
#include "zip_maker.h"
#include "zip_unpack.h"

namespace {

using hosttest::readFile;
using ziptest::makeZip;
using ziptest::TestEntry;

// Two MiB that do not compress.
std::string noise() {
    std::string text(2 << 20, '\0');
    // The fixed start value makes the bytes the same in each run. Unsigned arithmetic wraps by
    // definition, and the top byte is used because the low bits of such a generator repeat after
    // short cycles. The first step gives 3 * 1103515245 + 12345 = 3310558080, whose top byte is
    // 197.
    unsigned state = 3;
    for (char& c : text) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 24);
    }
    return text;
}

// Gives a test its own scratch folder with a tmp folder inside it. The host unpacks into tmp while
// archives and output files lie beside it, so an empty tmp after a run shows that the host cleaned
// up.
class HostPartialUnpack : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directory(tmp_); }

    std::string write(const std::string& name, const std::string& archive) {
        const std::string path = dir_ + "/" + name;
        // The temporary stream closes at the end of this statement, so the archive is complete on
        // disk before its path is returned.
        std::ofstream(path, std::ios::binary) << archive;
        return path;
    }

    // The fake FMU packed with the extra entries, its description as given
    // (the fake's own by default).
    std::string fakeWith(const std::vector<TestEntry>& extra, std::string description = "") {
        const std::string fake = HOST_FAKE_DIR;
        if (description.empty()) {
            description = readFile(fake + "/modelDescription.xml");
        }
        // Names ending in a slash with mode 040755 are folder entries; the others keep the default
        // mode of a regular file.
        std::vector<TestEntry> entries = {{"modelDescription.xml", description, true},
                                          {"binaries/", "", false, 040755},
                                          {"binaries/linux64/", "", false, 040755},
                                          {"binaries/linux64/HostFake.so",
                                           readFile(fake + "/binaries/linux64/HostFake.so"), true}};
        entries.insert(entries.end(), extra.begin(), extra.end());
        // The name is fixed, so a second call in the same test overwrites the first archive.
        // Finish the runs that need one FMU before packing the next.
        return write("fake.fmu", makeZip(entries));
    }

    // Returns the host's exit status; errors is overwritten with what this run wrote to stderr, so
    // one string can serve several runs.
    int run(const std::vector<std::string>& args, std::string& errors) {
        return hosttest::runHostUnpackingIn(tmp_, args, errors);
    }

    // Must stay ahead of dir_ and tmp_, which are initialised from it in the order of declaration.
    // Being destroyed after them, it removes the folder with everything in it.
    hosttest::ScratchFolder folder_{"host_partial"};
    const std::string dir_ = folder_.path();
    const std::string tmp_ = dir_ + "/tmp";
};

TEST_F(HostPartialUnpack, ChosenEntriesComeOutAndTheRestIsNeverRead) {
    // The last true of the linux32 entry stores a checksum with its lowest bit flipped. The
    // content itself is intact, so the damage shows only when the entry is read and checked.
    const std::string archive =
        write("a.zip", makeZip({{"modelDescription.xml", "<x/>"},
                                {"binaries/linux32/M.so", "damaged", true, 0100644, true},
                                {"binaries/linux64/M.so", "library", true}}));
    fmuhost::ZipArchive zip;
    std::string error;
    ASSERT_TRUE(zip.open(archive, error)) << error;
    const std::string out = dir_ + "/out";
    ASSERT_EQ(mkdir(out.c_str(), 0700), 0);
    // The filter returns true for entries to unpack. The prefix is 17 characters long, and a
    // shorter name simply compares unequal and is chosen.
    ASSERT_TRUE(zip.unpack(
        out, [](const std::string& name) { return name.compare(0, 17, "binaries/linux32/") != 0; },
        error))
        << error;
    EXPECT_EQ(readFile(out + "/modelDescription.xml"), "<x/>");
    EXPECT_EQ(readFile(out + "/binaries/linux64/M.so"), "library");
    // Not even the folder of a skipped entry is created.
    EXPECT_FALSE(std::filesystem::exists(out + "/binaries/linux32"));

    // Unpacked after all, the damaged entry is refused.
    EXPECT_FALSE(zip.unpack(
        out, [](const std::string& name) { return name == "binaries/linux32/M.so"; }, error));
    EXPECT_EQ(error, archive +
                         " is not a usable zip archive: entry 'binaries/linux32/M.so' fails its "
                         "checksum");
}

TEST_F(HostPartialUnpack, TheHostRunsAnArchiveWhoseOtherPartsAreDamaged) {
    // The four entries with wrong checksums cover another word size, another system, documentation
    // and sources. Exit status 0 with nothing on stderr shows that the host read none of them.
    const std::string fmu = fakeWith({
        {"binaries/linux32/HostFake.so", "not this word size", true, 0100644, true},
        {"binaries/win64/HostFake.dll", "not this system", true, 0100644, true},
        {"documentation/index.html", "<p>damaged</p>", true, 0100644, true},
        {"sources/fake.c", "int x;", false, 0100644, true},
    });
    const std::string out = dir_ + "/out.csv";
    std::string errors;
    EXPECT_EQ(run({fmu, "--stop-time", "0.1", "--output-file", out}, errors), 0) << errors;
    EXPECT_EQ(errors, "");
    EXPECT_TRUE(std::filesystem::exists(out));
    EXPECT_TRUE(std::filesystem::is_empty(tmp_)) << "the unpack folder is removed";
}

// However well a resource compresses, an intact archive runs: zeros deflate
// a thousandfold (here as Python's zipfile packs them), in memory and
// streamed, and the run's rows are those of the FMU without them.
TEST_F(HostPartialUnpack, TheHostRunsAnArchiveWhoseResourcesCompressAThousandfold) {
    // The reference run has to come before the loop, because the loop packs its archives over the
    // same fake.fmu.
    const std::string plain = dir_ + "/plain.csv";
    std::string errors;
    ASSERT_EQ(run({fakeWith({}), "--output-file", plain}, errors), 0) << errors;
    for (const std::size_t mib : {5, 40}) {
        SCOPED_TRACE(std::to_string(mib) + " MiB");
        // The final 6 is the deflate level, in place of the default 9. Shifting by 20 turns MiB
        // into bytes: 5 becomes 5242880.
        const std::string fmu = fakeWith(
            {{"resources/", "", false, 040755},
             {"resources/zeros.bin", std::string(mib << 20, '\0'), true, 0100644, false, 6}});
        const std::string out = dir_ + "/out.csv";
        EXPECT_EQ(run({fmu, "--output-file", out}, errors), 0);
        EXPECT_EQ(errors, "");
        // Compared inside EXPECT_TRUE, so a mismatch does not print both files in full.
        EXPECT_TRUE(readFile(out) == readFile(plain));
        EXPECT_TRUE(std::filesystem::is_empty(tmp_)) << "the unpack folder is removed";
    }
}

// An FMU whose two interface types have their own libraries: the run
// unpacks the one of the type it uses.
TEST_F(HostPartialUnpack, TheOtherInterfaceTypesLibraryStaysPacked) {
    std::string description = readFile(std::string(HOST_FAKE_DIR) + "/modelDescription.xml");
    // Stops after the identifier, so the other attributes of the element survive the replacement.
    // Model exchange keeps its own identifier and with it HostFake.so.
    const std::string coSimulation = "<CoSimulation modelIdentifier=\"HostFake\"";
    const std::string::size_type at = description.find(coSimulation);
    // Without a match, replace would throw on the position npos.
    ASSERT_NE(at, std::string::npos);
    description.replace(at, coSimulation.size(), "<CoSimulation modelIdentifier=\"Slave\"");
    // Slave.so lies in this platform's folder, so the platform alone cannot decide what stays
    // packed. Compare libhelper.so in the next test: it belongs to neither interface type, yet it
    // is unpacked and checked.
    const std::string fmu =
        fakeWith({{"binaries/linux64/Slave.so", "damaged", true, 0100644, true}}, description);
    const std::string out = dir_ + "/out.csv";
    std::string errors;
    EXPECT_EQ(
        run({fmu, "--interface-type", "me", "--stop-time", "0.1", "--output-file", out}, errors), 0)
        << errors;
    EXPECT_EQ(errors, "");
    // Co-simulation needs that library, and finds it damaged.
    EXPECT_EQ(run({fmu, "--interface-type", "cs", "--output-file", out}, errors), 1);
    // The same archive that just ran as model exchange now fails, and the message names the entry
    // that co-simulation needs.
    EXPECT_EQ(errors, "fmuhost: error: " + fmu +
                          " is not a usable zip archive: entry 'binaries/linux64/Slave.so' fails "
                          "its checksum\n");
    EXPECT_TRUE(std::filesystem::is_empty(tmp_)) << "the unpack folder is removed";
}

TEST_F(HostPartialUnpack, TheLimitAndTheChecksCountEveryEntry) {
    struct Case {
        const char* label;
        std::vector<TestEntry> extra;
        std::vector<std::string> options;
        std::string line;  // @ for the archive's path
    };
    // The first three entries would stay packed, yet their size, path and file type still count: 2
    // MiB of noise breaks a limit of 1 MiB, the second .. climbs above the unpack folder, and mode
    // 0120777 marks a symbolic link. The last two would be unpacked, so their checksums matter.
    const std::vector<Case> cases = {
        {"left packed, still counted",
         {{"binaries/linux32/HostFake.so", noise(), true}},
         {"--max-unpacked-size", "1"},
         "fmuhost: error: @ is refused: with entry 'binaries/linux32/HostFake.so' it unpacks to "
         "more than 1 MiB (--max-unpacked-size raises the limit)"},
        {"left packed, still checked",
         {{"documentation/../../evil", "x"}},
         {},
         "fmuhost: error: @ is not a usable zip archive: entry 'documentation/../../evil' would "
         "leave the unpack directory"},
        {"left packed, still not a link",
         {{"sources/link", "/etc/passwd", false, 0120777}},
         {},
         "fmuhost: error: @ is not a usable zip archive: entry 'sources/link' is a link or "
         "special file"},
        {"this platform's binaries are unpacked and checked",
         {{"binaries/linux64/libhelper.so", "damaged", true, 0100644, true}},
         {},
         "fmuhost: error: @ is not a usable zip archive: entry 'binaries/linux64/libhelper.so' "
         "fails its checksum"},
        {"resources are unpacked and checked",
         {{"resources/table.txt", "1 2 3", true, 0100644, true}},
         {},
         "fmuhost: error: @ is not a usable zip archive: entry 'resources/table.txt' fails its "
         "checksum"},
    };
    for (const Case& c : cases) {
        const std::string fmu = fakeWith(c.extra);
        std::vector<std::string> args = {fmu, "--output-file", dir_ + "/out.csv"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        std::string errors;
        EXPECT_EQ(run(args, errors), 1) << c.label;
        std::string expected = c.line;
        // The archive's path differs from run to run, so it is filled in here. A line must contain
        // one @, or find returns npos and replace throws.
        expected.replace(expected.find('@'), 1, fmu);
        EXPECT_EQ(errors, expected + "\n") << c.label;
        EXPECT_TRUE(std::filesystem::is_empty(tmp_)) << c.label << ": a folder is left";
        // The cases share one output path, so this also makes sure that a file left by one case is
        // not mistaken for another's.
        EXPECT_FALSE(std::filesystem::exists(dir_ + "/out.csv")) << c.label;
    }
}

}  // namespace
