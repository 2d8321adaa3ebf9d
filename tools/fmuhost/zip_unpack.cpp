#include "zip_unpack.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace fmuhost {

namespace {

// Limits against archives that unpack to absurd sizes.
const std::uint64_t maxArchiveSize = std::uint64_t{1} << 30;
const std::uint64_t maxUnpackedSize = std::uint64_t{4} << 30;
const std::size_t maxEntries = 100000;

std::uint32_t read16(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8);
}

std::uint32_t read32(const unsigned char* p)
{
    return read16(p) | (read16(p + 2) << 16);
}

bool readWholeFile(const std::string& path, std::vector<unsigned char>& data, std::string& error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        error = path + " is not a regular file";
        return false;
    }
    if (static_cast<std::uint64_t>(info.st_size) > maxArchiveSize) {
        ::close(fd);
        error = path + " is too large";
        return false;
    }
    data.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t got = ::read(fd, data.data() + done, data.size() - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            ::close(fd);
            error = "reading " + path + " failed";
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    ::close(fd);
    return true;
}

// Creates each missing directory of the relative path below root; an
// existing component must be a real directory, not a link.
bool makeDirectories(const std::string& root, const std::string& relative, std::string& error)
{
    std::string path = root;
    std::string::size_type begin = 0;
    while (begin < relative.size()) {
        std::string::size_type slash = relative.find('/', begin);
        if (slash == std::string::npos) {
            slash = relative.size();
        }
        path += "/" + relative.substr(begin, slash - begin);
        if (::mkdir(path.c_str(), 0700) != 0) {
            struct stat info;
            if (errno != EEXIST || lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
                error = "cannot create directory " + path;
                return false;
            }
        }
        begin = slash + 1;
    }
    return true;
}

bool writeNewFile(const std::string& path, const unsigned char* data, std::size_t size,
                  std::string& error)
{
    // O_EXCL with O_NOFOLLOW: never overwrite, never write through a link.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    std::size_t done = 0;
    while (done < size) {
        const ssize_t put = ::write(fd, data + done, size - done);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            ::close(fd);
            error = "writing " + path + " failed";
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    if (::close(fd) != 0) {
        error = "writing " + path + " failed";
        return false;
    }
    return true;
}

bool inflateRaw(const unsigned char* in, std::size_t inSize, std::vector<unsigned char>& out,
                std::string& error)
{
    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
        error = "inflate cannot start";
        return false;
    }
    // Feed and drain in chunks that fit zlib's 32-bit counters.
    const std::size_t chunk = 1u << 30;
    std::size_t inDone = 0;
    std::size_t outDone = 0;
    int result = Z_OK;
    while (result == Z_OK) {
        if (stream.avail_in == 0 && inDone < inSize) {
            const std::size_t take = inSize - inDone < chunk ? inSize - inDone : chunk;
            stream.next_in = const_cast<unsigned char*>(in + inDone);
            stream.avail_in = static_cast<uInt>(take);
            inDone += take;
        }
        const std::size_t room = out.size() - outDone;
        // One spare byte shows whether the data runs past its declared size.
        unsigned char spare = 0;
        if (room == 0) {
            stream.next_out = &spare;
            stream.avail_out = 1;
        } else {
            const std::size_t give = room < chunk ? room : chunk;
            stream.next_out = out.data() + outDone;
            stream.avail_out = static_cast<uInt>(give);
        }
        const uInt before = stream.avail_out;
        result = inflate(&stream, Z_NO_FLUSH);
        const std::size_t produced = before - stream.avail_out;
        if (room == 0 && produced > 0) {
            inflateEnd(&stream);
            error = "entry is larger than declared";
            return false;
        }
        outDone += produced;
        if (result == Z_BUF_ERROR && stream.avail_in == 0 && inDone >= inSize) {
            break;
        }
        if (result == Z_BUF_ERROR) {
            result = Z_OK;
        }
    }
    inflateEnd(&stream);
    if (result != Z_STREAM_END || outDone != out.size()) {
        error = "entry data is damaged";
        return false;
    }
    return true;
}

struct Entry {
    std::string name;
    std::uint32_t method;
    std::uint32_t crc;
    std::uint64_t compressedSize;
    std::uint64_t size;
    std::uint64_t localOffset;
};

}  // namespace

bool isSafeEntryName(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos
        || name.find('\0') != std::string::npos || name.find(':') != std::string::npos) {
        return false;
    }
    // One trailing slash marks a directory.
    const std::string path = name.back() == '/' ? name.substr(0, name.size() - 1) : name;
    if (path.empty()) {
        return false;
    }
    std::string::size_type begin = 0;
    for (;;) {
        const std::string::size_type slash = path.find('/', begin);
        const std::string part =
            path.substr(begin, slash == std::string::npos ? std::string::npos : slash - begin);
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        if (slash == std::string::npos) {
            return true;
        }
        begin = slash + 1;
    }
}

bool unpackZip(const std::string& archive, const std::string& directory, std::string& error)
{
    std::vector<unsigned char> data;
    if (!readWholeFile(archive, data, error)) {
        return false;
    }
    const std::string bad = archive + " is not a usable zip archive: ";
    // The end record sits in the last 22 bytes plus an optional comment.
    if (data.size() < 22) {
        error = bad + "too short";
        return false;
    }
    std::size_t end = data.size() - 22;
    const std::size_t lowest = data.size() > 22 + 65535 ? data.size() - 22 - 65535 : 0;
    while (read32(&data[end]) != 0x06054b50) {
        if (end == lowest) {
            error = bad + "no end record";
            return false;
        }
        --end;
    }
    const unsigned char* eocd = &data[end];
    const std::size_t count = read16(eocd + 10);
    const std::uint64_t directorySize = read32(eocd + 12);
    const std::uint64_t directoryOffset = read32(eocd + 16);
    if (read16(eocd + 4) != 0 || read16(eocd + 6) != 0 || read16(eocd + 8) != count) {
        error = bad + "multi-part archives are not supported";
        return false;
    }
    if (count > maxEntries || directoryOffset + directorySize > end) {
        error = bad + "damaged central directory";
        return false;
    }

    std::vector<Entry> entries;
    std::uint64_t total = 0;
    std::size_t at = static_cast<std::size_t>(directoryOffset);
    const std::size_t directoryEnd = static_cast<std::size_t>(directoryOffset + directorySize);
    for (std::size_t i = 0; i < count; ++i) {
        if (at + 46 > directoryEnd || read32(&data[at]) != 0x02014b50) {
            error = bad + "damaged central directory";
            return false;
        }
        const unsigned char* h = &data[at];
        const std::uint32_t madeBy = read16(h + 4) >> 8;
        const std::uint32_t flags = read16(h + 8);
        Entry entry;
        entry.method = read16(h + 10);
        entry.crc = read32(h + 16);
        entry.compressedSize = read32(h + 20);
        entry.size = read32(h + 24);
        const std::size_t nameLength = read16(h + 28);
        const std::size_t extraLength = read16(h + 30);
        const std::size_t commentLength = read16(h + 32);
        const std::uint32_t externalAttributes = read32(h + 38);
        entry.localOffset = read32(h + 42);
        if (at + 46 + nameLength + extraLength + commentLength > directoryEnd) {
            error = bad + "damaged central directory";
            return false;
        }
        entry.name.assign(reinterpret_cast<const char*>(h + 46), nameLength);
        at += 46 + nameLength + extraLength + commentLength;

        if (!isSafeEntryName(entry.name)) {
            error = bad + "entry '" + entry.name + "' would leave the unpack directory";
            return false;
        }
        if ((flags & 1u) != 0) {
            error = bad + "entry '" + entry.name + "' is encrypted";
            return false;
        }
        if (entry.compressedSize == 0xFFFFFFFFu || entry.size == 0xFFFFFFFFu
            || entry.localOffset == 0xFFFFFFFFu) {
            error = bad + "zip64 entries are not supported";
            return false;
        }
        const std::uint32_t unixType = (externalAttributes >> 16) & 0170000u;
        if (madeBy == 3 && unixType != 0 && unixType != 0100000u && unixType != 0040000u) {
            error = bad + "entry '" + entry.name + "' is a link or special file";
            return false;
        }
        if (entry.method != 0 && entry.method != 8) {
            error = bad + "entry '" + entry.name + "' uses an unsupported compression";
            return false;
        }
        total += entry.size;
        if (total > maxUnpackedSize) {
            error = bad + "unpacks to more than 4 GiB";
            return false;
        }
        entries.push_back(entry);
    }

    for (const Entry& entry : entries) {
        const bool isDirectory = entry.name.back() == '/';
        const std::string::size_type slash = entry.name.rfind('/', entry.name.size() - 2);
        const std::string parent =
            isDirectory ? entry.name.substr(0, entry.name.size() - 1)
                        : (slash == std::string::npos ? std::string() : entry.name.substr(0, slash));
        if (!parent.empty() && !makeDirectories(directory, parent, error)) {
            return false;
        }
        if (isDirectory) {
            continue;
        }
        const std::uint64_t local = entry.localOffset;
        if (local + 30 > data.size() || read32(&data[local]) != 0x04034b50) {
            error = bad + "damaged entry '" + entry.name + "'";
            return false;
        }
        const std::uint64_t start =
            local + 30 + read16(&data[local + 26]) + read16(&data[local + 28]);
        if (start + entry.compressedSize > data.size()) {
            error = bad + "entry '" + entry.name + "' runs past the archive";
            return false;
        }
        const unsigned char* packed = data.data() + start;
        std::vector<unsigned char> content;
        if (entry.method == 0) {
            if (entry.compressedSize != entry.size) {
                error = bad + "damaged entry '" + entry.name + "'";
                return false;
            }
            content.assign(packed, packed + entry.size);
        } else {
            content.resize(static_cast<std::size_t>(entry.size));
            std::string why;
            if (!inflateRaw(packed, static_cast<std::size_t>(entry.compressedSize), content, why)) {
                error = bad + "entry '" + entry.name + "': " + why;
                return false;
            }
        }
        uLong crc = crc32(0L, Z_NULL, 0);
        std::size_t done = 0;
        while (done < content.size()) {
            const std::size_t take =
                content.size() - done < (1u << 30) ? content.size() - done : (1u << 30);
            crc = crc32(crc, content.data() + done, static_cast<uInt>(take));
            done += take;
        }
        if (crc != entry.crc) {
            error = bad + "entry '" + entry.name + "' fails its checksum";
            return false;
        }
        if (!writeNewFile(directory + "/" + entry.name, content.data(), content.size(), error)) {
            return false;
        }
    }
    return true;
}

}  // namespace fmuhost
