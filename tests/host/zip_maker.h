// A minimal zip writer for the tests, enough to make good and hostile
// archives: sizes, checksums and offsets can be given as they should not be.
#ifndef HOST_TESTS_ZIP_MAKER_H
#define HOST_TESTS_ZIP_MAKER_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <zlib.h>

namespace ziptest {

inline void put16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>((v >> 8) & 0xff);
}

inline void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

// Raw deflate of in; with a full flush instead of the end the result can be
// repeated and still continue one stream. Level 1 packs large inputs fast.
inline std::string deflateRaw(const std::string& in, bool finish = true, int level = 9) {
    z_stream s;
    std::memset(&s, 0, sizeof s);
    EXPECT_EQ(deflateInit2(&s, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out(deflateBound(&s, in.size()) + 16, '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    s.avail_in = static_cast<uInt>(in.size());
    s.next_out = reinterpret_cast<Bytef*>(&out[0]);
    s.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&s, finish ? Z_FINISH : Z_FULL_FLUSH), finish ? Z_STREAM_END : Z_OK);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

inline std::uint32_t crcOf(const std::string& content) {
    return static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(content.data()),
                                            static_cast<uInt>(content.size())));
}

// One entry as it goes into the archive.
struct RawEntry {
    std::string name;
    std::string packed;
    std::uint32_t method = 0;
    std::uint32_t size = 0;  // declared unpacked size
    std::uint32_t crc = 0;
    std::uint32_t unixMode = 0100644;
    // Index of an earlier entry whose data this one points at, or -1.
    int sameDataAs = -1;
};

// The fields a local header and its central directory record share: the
// version needed, no flags, the method, a zero time and date, the checksum,
// both sizes, the name's length and no extra field.
inline void putEntryFields(std::string& out, const RawEntry& e) {
    put16(out, 20);
    put16(out, 0);
    put16(out, e.method);
    put32(out, 0);
    put32(out, e.crc);
    put32(out, static_cast<std::uint32_t>(e.packed.size()));
    put32(out, e.size);
    put16(out, static_cast<std::uint32_t>(e.name.size()));
    put16(out, 0);
}

inline std::string makeRawZip(const std::vector<RawEntry>& entries) {
    std::string data;
    std::string directory;
    std::vector<std::uint32_t> offsets;
    for (const RawEntry& e : entries) {
        std::uint32_t offset = static_cast<std::uint32_t>(data.size());
        if (e.sameDataAs >= 0) {
            offset = offsets[static_cast<std::size_t>(e.sameDataAs)];
        } else {
            put32(data, 0x04034b50);
            putEntryFields(data, e);
            data += e.name;
            data += e.packed;
        }
        offsets.push_back(offset);

        put32(directory, 0x02014b50);
        put16(directory, (3u << 8) | 20u);
        putEntryFields(directory, e);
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

// An entry of plain content, stored or deflated, with its true sizes.
struct TestEntry {
    std::string name;
    std::string content;
    bool deflate = false;
    std::uint32_t unixMode = 0100644;
    bool badCrc = false;
    int level = 9;  // of deflate
};

inline std::string makeZip(const std::vector<TestEntry>& entries) {
    std::vector<RawEntry> raw;
    for (const TestEntry& e : entries) {
        RawEntry r;
        r.name = e.name;
        r.packed = e.deflate ? deflateRaw(e.content, true, e.level) : e.content;
        r.method = e.deflate ? 8 : 0;
        r.size = static_cast<std::uint32_t>(e.content.size());
        r.crc = crcOf(e.content) ^ (e.badCrc ? 1u : 0u);
        r.unixMode = e.unixMode;
        raw.push_back(r);
    }
    return makeRawZip(raw);
}

}  // namespace ziptest

#endif
