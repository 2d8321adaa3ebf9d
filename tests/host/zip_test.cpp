/*
 * Builds zip archives in memory, writes them to disk and checks what fmuhost::unpackZip extracts
 * or refuses, often down to the wording of the error. Each HostZip test gets its own temporary
 * folder, where the archive lies beside the output folder, so an entry climbing one level up would
 * land where a test can see it. makeZip packs consistent entries, while makeRawZip takes packed
 * bytes, size and checksum separately, so that they can be made to disagree. Tests that unpack
 * archive after archive recreate the output folder in between. The last test needs no files and
 * judges entry names alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>

#include "zip_maker.h"
#include "zip_unpack.h"

namespace {

using ziptest::makeZip;

class HostZip : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "host_zip_XXXXXX";
        // mkdtemp writes the folder's name over the six X in place, so it needs a writable,
        // null-terminated copy of the pattern.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        base_ = name.data();
        target_ = base_ + "/out";
        ASSERT_EQ(mkdir(target_.c_str(), 0700), 0);
    }
    void TearDown() override { std::filesystem::remove_all(base_); }

    bool unpack(const std::string& archive, std::string& error) {
        const std::string path = base_ + "/a.zip";
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before unpackZip opens it. Opening truncates, so a second call in one test
        // replaces the earlier archive.
        std::ofstream(path, std::ios::binary) << archive;
        return fmuhost::unpackZip(path, target_, error);
    }

    // A file that cannot be opened reads as an empty string, just as an empty file does.
    std::string read(const std::string& relative) {
        std::ifstream file(target_ + "/" + relative, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    std::string base_;
    std::string target_;
};

TEST_F(HostZip, UnpacksStoredAndDeflatedEntries) {
    const std::string big(100000, 'q');
    std::string error;
    // An entry is name, content, whether to deflate, and Unix mode; 040755 marks a directory.
    // Neither "binaries/linux64/" nor "resources/" has an entry of its own, so the unpacker has to
    // create these parents itself.
    ASSERT_TRUE(unpack(makeZip({{"modelDescription.xml", "<x/>"},
                                {"binaries/", "", false, 040755},
                                {"binaries/linux64/M.so", big, true},
                                {"resources/empty.txt", ""}}),
                       error))
        << error;
    EXPECT_EQ(read("modelDescription.xml"), "<x/>");
    EXPECT_EQ(read("binaries/linux64/M.so"), big);
    EXPECT_EQ(read("resources/empty.txt"), "");
}

TEST_F(HostZip, RefusesEntriesThatLeaveTheFolder) {
    // Names such as "a//b", "./a" and "a/./b" would resolve to a place inside the folder, yet are
    // refused too: the rule goes by the form of each component, not by where the path ends up.
    const char* names[] = {"../evil", "a/../../evil", "/etc/evil", "a\\..\\evil",
                           "a//b",    "./a",          "C:evil",    "a/./b"};
    for (const char* name : names) {
        std::string error;
        EXPECT_FALSE(unpack(makeZip({{name, "x"}}), error)) << name;
        EXPECT_NE(error.find("would leave"), std::string::npos) << error;
    }
    // Seen from the output folder, both "../evil" and "a/../../evil" lead to this path.
    EXPECT_FALSE(std::filesystem::exists(base_ + "/evil"));
}

TEST_F(HostZip, RefusesLinksDuplicatesAndDamage) {
    std::string error;
    // Mode 0120777 marks a symbolic link, whose content is the path it points to.
    EXPECT_FALSE(unpack(makeZip({{"link", "/etc", false, 0120777}}), error));
    EXPECT_NE(error.find("link"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(target_ + "/link"));

    EXPECT_FALSE(unpack(makeZip({{"twice", "1"}, {"twice", "2"}}), error));
    // Starts the checksum case from an empty folder, whatever the refused archive left there.
    std::filesystem::remove_all(target_);
    ASSERT_EQ(mkdir(target_.c_str(), 0700), 0);

    // The last flag makes the stored checksum disagree with the content.
    EXPECT_FALSE(unpack(makeZip({{"f", "content", true, 0100644, true}}), error));
    EXPECT_NE(error.find("checksum"), std::string::npos) << error;

    EXPECT_FALSE(unpack("not a zip at all, just some text", error));
    std::string truncated = makeZip({{"f", std::string(1000, 'a'), true}});
    // The bytes go from the middle, so the closing records are still there but what precedes them
    // no longer has the layout they describe.
    truncated.erase(40, 20);
    EXPECT_FALSE(unpack(truncated, error));
}

TEST_F(HostZip, TheUnpackLimitCountsAllEntriesAndCanBeRaised) {
    // Two entries of 0.75 MiB that deflate poorly: 1.5 MiB in total.
    std::string noise(768 * 1024, '\0');
    unsigned state = 1;
    for (char& c : noise) {
        // A linear congruential step with a fixed start, so each run packs the same bytes. The top
        // byte is used because the low bits of such a generator repeat after short periods.
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 24);
    }
    // Each entry alone stays below 1 MiB, so only a limit on the sum can refuse the archive; one
    // is deflated and one stored, and both count.
    const std::string archive = makeZip({{"a", noise, true}, {"b/c", noise}});
    const std::string path = base_ + "/limit.zip";
    std::ofstream(path, std::ios::binary) << archive;
    std::string error;
    // The last argument is the limit in MiB: 2 * 786432 = 1572864 bytes is above 1048576 and below
    // 2097152.
    EXPECT_FALSE(fmuhost::unpackZip(path, target_, error, 1));
    // The entry named is the one that takes the running total over the limit, here the second.
    EXPECT_EQ(error, path +
                         " is refused: with entry 'b/c' it unpacks to more than 1 MiB "
                         "(--max-unpacked-size raises the limit)");
    EXPECT_TRUE(std::filesystem::is_empty(target_)) << "nothing is written before the check";
    ASSERT_TRUE(fmuhost::unpackZip(path, target_, error, 2)) << error;
    EXPECT_EQ(read("a"), noise);
    EXPECT_EQ(read("b/c"), noise);
}

// Entries up to 16 MiB are inflated in memory, larger ones streamed: each
// way unpacks an entry byte for byte and refuses the same faults with the
// same message.
TEST_F(HostZip, BothWaysOfInflatingRefuseTheSameFaults) {
    std::string block(4096, '\0');
    unsigned state = 5;
    for (char& c : block) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 24);
    }
    // 1 MiB takes the in-memory way, 17 MiB and 123 bytes the streamed one. The odd 123 keeps the
    // end off any block boundary.
    for (const std::size_t size : {std::size_t{1} << 20, (std::size_t{17} << 20) + 123}) {
        std::string content;
        while (content.size() < size) {
            content += block;
        }
        content.resize(size);
        const std::string packed = ziptest::deflateRaw(content, true, 1);
        ziptest::RawEntry entry;
        entry.name = "resources/big";
        entry.method = 8;
        entry.packed = packed;
        entry.size = static_cast<std::uint32_t>(size);
        entry.crc = ziptest::crcOf(content);
        // Each fault owns a full copy of the intact entry, and the line after each push_back
        // spoils one field of that copy through faults.back().
        struct Fault {
            const char* label;
            ziptest::RawEntry entry;
            std::string what;  // empty: unpacks
        };
        std::vector<Fault> faults = {{"intact", entry, ""}};
        faults.push_back({"checksum", entry, " fails its checksum"});
        // Flipping one bit guarantees a checksum that differs from the right one.
        faults.back().entry.crc ^= 1;
        faults.push_back({"declared a byte short", entry, ": entry is larger than declared"});
        faults.back().entry.size -= 1;
        faults.push_back({"declared a byte long", entry, ": entry data is damaged"});
        // The stream now ends one byte before the declared size is reached, which is reported like
        // a stream cut in half.
        faults.back().entry.size += 1;
        faults.push_back({"stream cut", entry, ": entry data is damaged"});
        faults.back().entry.packed.resize(packed.size() / 2);
        for (const Fault& fault : faults) {
            std::filesystem::remove_all(target_);
            ASSERT_EQ(mkdir(target_.c_str(), 0700), 0);
            const std::string path = base_ + "/a.zip";
            std::ofstream(path, std::ios::binary) << ziptest::makeRawZip({fault.entry});
            std::string error;
            const bool unpacked = fmuhost::unpackZip(path, target_, error);
            if (fault.what.empty()) {
                ASSERT_TRUE(unpacked) << size << ": " << error;
                // Compared inside EXPECT_TRUE, since EXPECT_EQ would print megabytes of content on
                // a mismatch.
                EXPECT_TRUE(read("resources/big") == content) << size;
            } else {
                EXPECT_FALSE(unpacked) << size << " " << fault.label;
                EXPECT_EQ(error,
                          path + " is not a usable zip archive: entry 'resources/big'" + fault.what)
                    << size << " " << fault.label;
            }
        }
    }
}

// Every entry that inflates to its declared size and checksum unpacks,
// whatever its size and content: empty ones, those on either side of the
// 16 MiB that are inflated in memory, and streamed ones whose well
// compressed end makes the last call of inflate fill its 64 KiB piece,
// with decoded bytes still held or none.
TEST_F(HostZip, EveryIntactEntryUnpacksWhateverItsSizeAndContent) {
    const std::size_t noise = 200000;
    std::string noiseThenZeros(noise, '\0');
    // The C++ standard fixes what mt19937 yields for a given seed, so the content is the same
    // everywhere; the two streamed sizes chosen to the byte depend on that.
    std::mt19937 random(1);
    for (char& c : noiseThenZeros) {
        c = static_cast<char>(random() & 0xff);
    }
    const std::size_t mib16 = std::size_t{16} << 20;
    // The last two sizes differ by 17235939 - 17235908 = 31, the bytes that the longer one leaves
    // held.
    struct Case {
        const char* label;
        std::size_t size;  // random bytes, then zeros up to the size
        bool deflate;
    } cases[] = {
        {"empty, stored", 0, false},
        {"empty, deflated", 0, true},
        {"16 MiB, in memory", mib16, true},
        {"16 MiB and a byte, streamed", mib16 + 1, true},
        {"two pieces exactly, stored", 128 * 1024, false},
        // 31 bytes still held after the last piece.
        {"streamed, last piece overfull", 17235939, true},
        {"streamed, last piece full", 17235908, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Sizes below 200000 take a prefix of the noise and no zeros: 128 KiB is 131072 random
        // bytes. 16 MiB is 200000 random bytes followed by 16577216 zeros.
        std::string content = noiseThenZeros.substr(0, std::min(noise, c.size));
        content.resize(c.size, '\0');
        ziptest::RawEntry entry;
        entry.name = "resources/big.bin";
        entry.method = c.deflate ? 8 : 0;
        // Level 6, as Python's zipfile packs.
        entry.packed = c.deflate ? ziptest::deflateRaw(content, true, 6) : content;
        entry.size = static_cast<std::uint32_t>(c.size);
        entry.crc = ziptest::crcOf(content);
        std::filesystem::remove_all(target_);
        ASSERT_EQ(mkdir(target_.c_str(), 0700), 0);
        std::string error;
        EXPECT_TRUE(unpack(ziptest::makeRawZip({entry}), error)) << error;
        EXPECT_TRUE(read("resources/big.bin") == content);
    }
}

// Dots matter only as a whole component, so "a..b" passes and "a/.." does not. One trailing slash
// marks a folder, but in "a//" an empty component stands before it.
TEST(HostZipNames, SafeNames) {
    EXPECT_TRUE(fmuhost::isSafeEntryName("a"));
    EXPECT_TRUE(fmuhost::isSafeEntryName("a/b/c.so"));
    EXPECT_TRUE(fmuhost::isSafeEntryName("dir/"));
    EXPECT_TRUE(fmuhost::isSafeEntryName("a..b"));
    EXPECT_FALSE(fmuhost::isSafeEntryName(""));
    EXPECT_FALSE(fmuhost::isSafeEntryName("/"));
    EXPECT_FALSE(fmuhost::isSafeEntryName(".."));
    EXPECT_FALSE(fmuhost::isSafeEntryName("a/.."));
    EXPECT_FALSE(fmuhost::isSafeEntryName("a//"));
}

}  // namespace
