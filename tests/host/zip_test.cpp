#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>

#include "zip_unpack.h"

namespace {

struct TestEntry {
    std::string name;
    std::string content;
    bool deflate = false;
    std::uint32_t unixMode = 0100644;
    bool badCrc = false;
};

void put16(std::string& out, std::uint32_t v)
{
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>((v >> 8) & 0xff);
}

void put32(std::string& out, std::uint32_t v)
{
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

std::string deflateRaw(const std::string& in)
{
    z_stream s;
    std::memset(&s, 0, sizeof s);
    EXPECT_EQ(deflateInit2(&s, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out(deflateBound(&s, in.size()), '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    s.avail_in = static_cast<uInt>(in.size());
    s.next_out = reinterpret_cast<Bytef*>(&out[0]);
    s.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

// A minimal zip writer, enough to make good and hostile archives.
std::string makeZip(const std::vector<TestEntry>& entries)
{
    std::string data;
    std::string directory;
    for (const TestEntry& e : entries) {
        const std::string packed = e.deflate ? deflateRaw(e.content) : e.content;
        std::uint32_t crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(e.content.data()),
                  static_cast<uInt>(e.content.size())));
        if (e.badCrc) {
            crc ^= 1;
        }
        const std::uint32_t offset = static_cast<std::uint32_t>(data.size());
        put32(data, 0x04034b50);
        put16(data, 20);
        put16(data, 0);
        put16(data, e.deflate ? 8 : 0);
        put32(data, 0);
        put32(data, crc);
        put32(data, static_cast<std::uint32_t>(packed.size()));
        put32(data, static_cast<std::uint32_t>(e.content.size()));
        put16(data, static_cast<std::uint32_t>(e.name.size()));
        put16(data, 0);
        data += e.name;
        data += packed;

        put32(directory, 0x02014b50);
        put16(directory, (3u << 8) | 20u);
        put16(directory, 20);
        put16(directory, 0);
        put16(directory, e.deflate ? 8 : 0);
        put32(directory, 0);
        put32(directory, crc);
        put32(directory, static_cast<std::uint32_t>(packed.size()));
        put32(directory, static_cast<std::uint32_t>(e.content.size()));
        put16(directory, static_cast<std::uint32_t>(e.name.size()));
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, e.unixMode << 16);
        put32(directory, offset);
        directory += e.name;
    }
    const std::uint32_t directoryOffset = static_cast<std::uint32_t>(data.size());
    data += directory;
    put32(data, 0x06054b50);
    put16(data, 0);
    put16(data, 0);
    put16(data, static_cast<std::uint32_t>(entries.size()));
    put16(data, static_cast<std::uint32_t>(entries.size()));
    put32(data, static_cast<std::uint32_t>(directory.size()));
    put32(data, directoryOffset);
    put16(data, 0);
    return data;
}

class HostZip : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = ::testing::TempDir() + "host_zip_XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        base_ = name.data();
        target_ = base_ + "/out";
        ASSERT_EQ(mkdir(target_.c_str(), 0700), 0);
    }
    void TearDown() override { std::filesystem::remove_all(base_); }

    bool unpack(const std::string& archive, std::string& error)
    {
        const std::string path = base_ + "/a.zip";
        std::ofstream(path, std::ios::binary) << archive;
        return fmuhost::unpackZip(path, target_, error);
    }

    std::string read(const std::string& relative)
    {
        std::ifstream file(target_ + "/" + relative, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    std::string base_;
    std::string target_;
};

TEST_F(HostZip, UnpacksStoredAndDeflatedEntries)
{
    const std::string big(100000, 'q');
    std::string error;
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

TEST_F(HostZip, RefusesEntriesThatLeaveTheFolder)
{
    const char* names[] = {"../evil", "a/../../evil", "/etc/evil", "a\\..\\evil", "a//b",
                           "./a", "C:evil", "a/./b"};
    for (const char* name : names) {
        std::string error;
        EXPECT_FALSE(unpack(makeZip({{name, "x"}}), error)) << name;
        EXPECT_NE(error.find("would leave"), std::string::npos) << error;
    }
    EXPECT_FALSE(std::filesystem::exists(base_ + "/evil"));
}

TEST_F(HostZip, RefusesLinksDuplicatesAndDamage)
{
    std::string error;
    EXPECT_FALSE(unpack(makeZip({{"link", "/etc", false, 0120777}}), error));
    EXPECT_NE(error.find("link"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(target_ + "/link"));

    EXPECT_FALSE(unpack(makeZip({{"twice", "1"}, {"twice", "2"}}), error));
    std::filesystem::remove_all(target_);
    ASSERT_EQ(mkdir(target_.c_str(), 0700), 0);

    EXPECT_FALSE(unpack(makeZip({{"f", "content", true, 0100644, true}}), error));
    EXPECT_NE(error.find("checksum"), std::string::npos) << error;

    EXPECT_FALSE(unpack("not a zip at all, just some text", error));
    std::string truncated = makeZip({{"f", std::string(1000, 'a'), true}});
    truncated.erase(40, 20);
    EXPECT_FALSE(unpack(truncated, error));
}

TEST(HostZipNames, SafeNames)
{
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
