#include "zip_unpack.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <libdeflate.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "shown_text.h"

namespace fmuhost {

namespace {

// Limits against archives that are not FMUs but traps.
const std::size_t maxEntries = 100000;
const std::uint64_t maxDirectorySize = std::uint64_t{64} << 20;
// Unpacking moves data through buffers of this size.
const std::size_t chunkSize = 64 * 1024;
// A deflated entry of at most this size, packed and unpacked, is inflated
// in memory in one call (by libdeflate, at about half the work of zlib's
// streaming inflate: most of what a host run does before the model's first
// step); larger ones are streamed through zlib in bounded memory.
const std::uint64_t wholeEntryBytes = std::uint64_t{16} << 20;

// Bytes that are written before they are read, so not cleared first:
// clearing a library's worth of buffer costs as much as reading it.
class Buffer {
public:
    explicit Buffer(std::size_t size)
        : bytes_(new unsigned char[std::max<std::size_t>(size, 1)]), size_(size) {}
    unsigned char* data() const { return bytes_.get(); }
    std::size_t size() const { return size_; }

private:
    std::unique_ptr<unsigned char[]> bytes_;
    std::size_t size_;
};

std::uint32_t read16(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8);
}

std::uint32_t read32(const unsigned char* p) { return read16(p) | (read16(p + 2) << 16); }

// Closes the descriptor on every way out.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

// Exactly length bytes at offset; false on a short file or a read error.
bool readAt(int fd, std::uint64_t offset, unsigned char* buffer, std::size_t length) {
    std::size_t done = 0;
    while (done < length) {
        const ssize_t got =
            ::pread(fd, buffer + done, length - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

// Creates each missing directory of the relative path below root; an
// existing component must be a real directory, not a link.
bool makeDirectories(const std::string& root, const std::string& relative, std::string& error) {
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
                const int failure = errno;
                error = "cannot create directory " + root + "/" +
                        shortened(relative.substr(0, slash)) + ": " + std::strerror(failure);
                return false;
            }
        }
        begin = slash + 1;
    }
    return true;
}

// path is the file as a failure's message names it.
bool writeAll(int fd, const unsigned char* data, std::size_t size, const std::string& path,
              std::string& error) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t put = ::write(fd, data + done, size - done);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            error = "writing " + path + " failed: " + std::strerror(put < 0 ? errno : ENOSPC);
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}

using Entry = ZipEntry;

// Reads the entry's next chunk of packed data (at most chunkSize bytes, from
// read on) into in and advances read past it; a chunk that runs past the
// archive comes back in what.
bool readPackedChunk(int archive, const Entry& entry, std::uint64_t& read, const Buffer& in,
                     std::size_t& take, std::string& what) {
    take =
        static_cast<std::size_t>(std::min<std::uint64_t>(chunkSize, entry.compressedSize - read));
    if (!readAt(archive, entry.dataStart + read, in.data(), take)) {
        what = " runs past the archive";
        return false;
    }
    read += take;
    return true;
}

// What unpacking one entry has produced so far.
struct Produced {
    std::uint32_t crc = 0;
    std::uint64_t written = 0;
};

// A stored entry's data, copied.
bool copyStored(int archive, const Entry& entry, int out, const std::string& path,
                Produced& produced, std::string& what, std::string& error) {
    const Buffer in(chunkSize);
    std::uint64_t read = 0;
    while (read < entry.compressedSize) {
        std::size_t take = 0;
        if (!readPackedChunk(archive, entry, read, in, take, what)) {
            return false;
        }
        produced.crc = libdeflate_crc32(produced.crc, in.data(), take);
        if (!writeAll(out, in.data(), take, path, error)) {
            return false;
        }
        produced.written += take;
    }
    return true;
}

// A deflated entry's data, inflated; ended says whether its stream ended.
bool inflateDeflated(int archive, const Entry& entry, int out, const std::string& path,
                     Produced& produced, bool& ended, std::string& what, std::string& error) {
    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
        what = ": inflate cannot start";
        return false;
    }
    const Buffer in(chunkSize);
    const Buffer buffer(chunkSize);
    std::uint64_t read = 0;
    bool ok = true;
    int result = Z_OK;
    while (ok && result != Z_STREAM_END) {
        // Once the packed data is used up, inflate is called on until it
        // gives no more: a call that filled its piece may hold decoded bytes.
        if (stream.avail_in == 0 && read < entry.compressedSize) {
            std::size_t take = 0;
            if (!readPackedChunk(archive, entry, read, in, take, what)) {
                ok = false;
                break;
            }
            stream.next_in = in.data();
            stream.avail_in = static_cast<uInt>(take);
        }
        stream.next_out = buffer.data();
        stream.avail_out = static_cast<uInt>(buffer.size());
        result = inflate(&stream, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
            what = ": entry data is damaged";
            ok = false;
            break;
        }
        const std::size_t got = buffer.size() - stream.avail_out;
        if (got > entry.size - produced.written) {
            what = ": entry is larger than declared";
            ok = false;
            break;
        }
        produced.crc = libdeflate_crc32(produced.crc, buffer.data(), got);
        ok = writeAll(out, buffer.data(), got, path, error);
        produced.written += got;
        if (result == Z_BUF_ERROR && got == 0) {
            // No progress: input left is damage, none left a cut stream
            // (which the caller refuses as it ended too early).
            if (stream.avail_in != 0) {
                what = ": entry data is damaged";
                ok = false;
            }
            break;
        }
    }
    ended = result == Z_STREAM_END;
    inflateEnd(&stream);
    return ok;
}

// A deflated entry of at most wholeEntryBytes, inflated in memory.
bool inflateWhole(int archive, const Entry& entry, int out, const std::string& path,
                  Produced& produced, std::string& what, std::string& error) {
    const Buffer packed(static_cast<std::size_t>(entry.compressedSize));
    if (!readAt(archive, entry.dataStart, packed.data(), packed.size())) {
        what = " runs past the archive";
        return false;
    }
    const std::size_t size = static_cast<std::size_t>(entry.size);
    const Buffer data(size);
    const std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> decompressor(
        libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    if (decompressor == nullptr) {
        what = ": inflate cannot start";
        return false;
    }
    std::size_t used = 0;
    std::size_t got = 0;
    const libdeflate_result result = libdeflate_deflate_decompress_ex(
        decompressor.get(), packed.data(), packed.size(), data.data(), size, &used, &got);
    if (result == LIBDEFLATE_INSUFFICIENT_SPACE) {
        what = ": entry is larger than declared";
        return false;
    }
    if (result != LIBDEFLATE_SUCCESS) {
        what = ": entry data is damaged";
        return false;
    }
    produced.crc = libdeflate_crc32(0, data.data(), got);
    produced.written = got;
    return writeAll(out, data.data(), got, path, error);
}

// One entry's packed data from the archive into out, checking its size
// against the declared one and its checksum. A fault of the archive
// comes back in what (to follow the entry's name), a write failure in error
// (naming the file as path).
bool unpackEntry(int archive, const Entry& entry, int out, const std::string& path,
                 std::string& what, std::string& error) {
    Produced produced;
    bool ended = true;
    const bool whole = entry.size <= wholeEntryBytes && entry.compressedSize <= wholeEntryBytes;
    bool ok = false;
    if (entry.method == 0) {
        ok = copyStored(archive, entry, out, path, produced, what, error);
    } else if (whole) {
        ok = inflateWhole(archive, entry, out, path, produced, what, error);
    } else {
        ok = inflateDeflated(archive, entry, out, path, produced, ended, what, error);
    }
    if (!ok) {
        return false;
    }
    if (!ended || produced.written != entry.size) {
        what = ": entry data is damaged";
        return false;
    }
    if (produced.crc != entry.crc) {
        what = " fails its checksum";
        return false;
    }
    return true;
}

std::string mib(std::uint64_t value) { return std::to_string(value) + " MiB"; }

}  // namespace

bool isSafeEntryName(const std::string& name) {
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos || name.find(':') != std::string::npos) {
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

namespace {

// Where the central directory lies, from the end record.
struct DirectoryPlace {
    std::size_t count = 0;
    std::uint64_t size = 0;
    std::uint64_t offset = 0;
};

// The end record sits in the last 22 bytes plus an optional comment.
bool findEndRecord(int fd, const std::string& archive, DirectoryPlace& place, std::string& error) {
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = archive + " is not a regular file";
        return false;
    }
    const std::uint64_t archiveSize = static_cast<std::uint64_t>(info.st_size);
    const std::string bad = archive + " is not a usable zip archive: ";
    if (archiveSize < 22) {
        error = bad + "too short";
        return false;
    }
    const std::uint64_t tailSize = std::min<std::uint64_t>(archiveSize, 22 + 65535);
    std::vector<unsigned char> tail(static_cast<std::size_t>(tailSize));
    if (!readAt(fd, archiveSize - tailSize, tail.data(), tail.size())) {
        error = "reading " + archive + " failed: " + std::strerror(errno);
        return false;
    }
    std::size_t end = tail.size() - 22;
    while (read32(&tail[end]) != 0x06054b50) {
        if (end == 0) {
            error = bad + "no end record";
            return false;
        }
        --end;
    }
    const std::uint64_t endOffset = archiveSize - tailSize + end;
    const unsigned char* eocd = &tail[end];
    place.count = read16(eocd + 10);
    place.size = read32(eocd + 12);
    place.offset = read32(eocd + 16);
    if (read16(eocd + 4) != 0 || read16(eocd + 6) != 0 || read16(eocd + 8) != place.count) {
        error = bad + "multi-part archives are not supported";
        return false;
    }
    if (place.count > maxEntries || place.offset + place.size > endOffset ||
        place.size > maxDirectorySize) {
        error = bad + "damaged central directory";
        return false;
    }
    return true;
}

// The fields of the central directory header at h; false when the entry
// is not one this reader unpacks safely.
bool checkEntry(const unsigned char* h, Entry& entry, const std::string& bad, std::string& error) {
    const std::uint32_t madeBy = read16(h + 4) >> 8;
    const std::uint32_t flags = read16(h + 8);
    const std::uint32_t externalAttributes = read32(h + 38);
    if (!isSafeEntryName(entry.name)) {
        error = bad + "entry '" + shortened(entry.name) + "' would leave the unpack directory";
        return false;
    }
    if ((flags & 1u) != 0) {
        error = bad + "entry '" + shortened(entry.name) + "' is encrypted";
        return false;
    }
    if (entry.compressedSize == 0xFFFFFFFFu || entry.size == 0xFFFFFFFFu ||
        entry.localOffset == 0xFFFFFFFFu) {
        error = bad + "zip64 entries are not supported";
        return false;
    }
    const std::uint32_t unixType = (externalAttributes >> 16) & 0170000u;
    if (madeBy == 3 && unixType != 0 && unixType != 0100000u && unixType != 0040000u) {
        error = bad + "entry '" + shortened(entry.name) + "' is a link or special file";
        return false;
    }
    if (entry.method != 0 && entry.method != 8) {
        error = bad + "entry '" + shortened(entry.name) + "' uses an unsupported compression";
        return false;
    }
    if (entry.method == 0 && entry.compressedSize != entry.size) {
        error = bad + "damaged entry '" + shortened(entry.name) + "'";
        return false;
    }
    return true;
}

// Against bombs: what all entries add up to. How far an entry expands is
// no sign of one (a file of zeros expands a thousandfold): each entry is
// stopped at its declared size, so the total bounds what is written.
bool checkTotal(const Entry& entry, std::uint64_t& total, std::uint64_t maxUnpackedMiB,
                const std::string& refused, std::string& error) {
    total += entry.size;
    if (total > maxUnpackedMiB << 20) {
        error = refused + "with entry '" + shortened(entry.name) + "' it unpacks to more than " +
                mib(maxUnpackedMiB) + " (--max-unpacked-size raises the limit)";
        return false;
    }
    return true;
}

// The folder that the entry's file goes into, or the folder it names.
std::string folderOf(const std::string& name) {
    if (name.back() == '/') {
        return name.substr(0, name.size() - 1);
    }
    const std::string::size_type slash = name.rfind('/', name.size() - 2);
    return slash == std::string::npos ? std::string() : name.substr(0, slash);
}

// One file entry into its new file below directory.
bool unpackFile(int archive, const Entry& entry, const std::string& directory,
                const std::string& bad, std::string& error) {
    const std::string path = directory + "/" + entry.name;
    // The file as messages name it: the entry's name shortened.
    const std::string shownPath = directory + "/" + shortened(entry.name);
    // O_EXCL with O_NOFOLLOW: never overwrite, never write through a link.
    Descriptor out;
    out.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out.fd < 0) {
        error = "cannot create " + shownPath + ": " + std::strerror(errno);
        return false;
    }
    std::string what;
    if (!unpackEntry(archive, entry, out.fd, shownPath, what, error)) {
        if (!what.empty()) {
            error = bad + "entry '" + shortened(entry.name) + "'" + what;
        }
        return false;
    }
    const int closed = ::close(out.fd);
    out.fd = -1;
    if (closed != 0) {
        error = "writing " + shownPath + " failed: " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

ZipArchive::~ZipArchive() { close(); }

void ZipArchive::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

bool ZipArchive::open(const std::string& archive, std::string& error,
                      std::uint64_t maxUnpackedMiB) {
    close();
    entries_.clear();
    path_ = archive;
    fd_ = ::open(archive.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        error = "cannot open " + archive + ": " + std::strerror(errno);
        return false;
    }
    if (!readDirectory(maxUnpackedMiB, error) || !locateData(error)) {
        close();
        return false;
    }
    return true;
}

bool ZipArchive::readDirectory(std::uint64_t maxUnpackedMiB, std::string& error) {
    DirectoryPlace place;
    if (!findEndRecord(fd_, path_, place, error)) {
        return false;
    }
    const std::string bad = path_ + " is not a usable zip archive: ";
    const std::string refused = path_ + " is refused: ";
    std::vector<unsigned char> data(static_cast<std::size_t>(place.size));
    if (!readAt(fd_, place.offset, data.data(), data.size())) {
        error = bad + "damaged central directory";
        return false;
    }
    directoryOffset_ = place.offset;
    std::uint64_t total = 0;
    std::size_t at = 0;
    for (std::size_t i = 0; i < place.count; ++i) {
        if (at + 46 > data.size() || read32(&data[at]) != 0x02014b50) {
            error = bad + "damaged central directory";
            return false;
        }
        const unsigned char* h = &data[at];
        Entry entry;
        entry.method = read16(h + 10);
        entry.crc = read32(h + 16);
        entry.compressedSize = read32(h + 20);
        entry.size = read32(h + 24);
        entry.localOffset = read32(h + 42);
        const std::size_t nameLength = read16(h + 28);
        const std::size_t extraLength = read16(h + 30);
        const std::size_t commentLength = read16(h + 32);
        if (at + 46 + nameLength + extraLength + commentLength > data.size()) {
            error = bad + "damaged central directory";
            return false;
        }
        entry.name.assign(reinterpret_cast<const char*>(h + 46), nameLength);
        at += 46 + nameLength + extraLength + commentLength;
        if (!checkEntry(h, entry, bad, error) ||
            !checkTotal(entry, total, maxUnpackedMiB, refused, error)) {
            return false;
        }
        entries_.push_back(entry);
    }
    return true;
}

// The packed data of every entry lies before the central directory and
// belongs to that entry alone: shared data would multiply the output.
bool ZipArchive::locateData(std::string& error) {
    const std::string bad = path_ + " is not a usable zip archive: ";
    for (Entry& entry : entries_) {
        unsigned char local[30];
        if (entry.localOffset + 30 > directoryOffset_ ||
            !readAt(fd_, entry.localOffset, local, sizeof local) || read32(local) != 0x04034b50) {
            error = bad + "damaged entry '" + shortened(entry.name) + "'";
            return false;
        }
        entry.dataStart = entry.localOffset + 30 + read16(local + 26) + read16(local + 28);
        if (entry.dataStart + entry.compressedSize > directoryOffset_) {
            error = bad + "entry '" + shortened(entry.name) + "' runs past the archive";
            return false;
        }
    }
    std::vector<const Entry*> byOffset;
    for (const Entry& entry : entries_) {
        byOffset.push_back(&entry);
    }
    std::stable_sort(byOffset.begin(), byOffset.end(), [](const Entry* a, const Entry* b) {
        return a->localOffset < b->localOffset;
    });
    for (std::size_t i = 1; i < byOffset.size(); ++i) {
        const Entry& before = *byOffset[i - 1];
        if (before.dataStart + before.compressedSize > byOffset[i]->localOffset) {
            error = path_ + " is refused: entries '" + shortened(before.name) + "' and '" +
                    shortened(byOffset[i]->name) + "' share their data";
            return false;
        }
    }
    return true;
}

bool ZipArchive::unpack(const std::string& directory,
                        const std::function<bool(const std::string&)>& wanted,
                        std::string& error) const {
    const std::string bad = path_ + " is not a usable zip archive: ";
    for (const Entry& entry : entries_) {
        if (!wanted(entry.name)) {
            continue;
        }
        const std::string folder = folderOf(entry.name);
        if (!folder.empty() && !makeDirectories(directory, folder, error)) {
            return false;
        }
        if (entry.name.back() != '/' && !unpackFile(fd_, entry, directory, bad, error)) {
            return false;
        }
    }
    return true;
}

bool unpackZip(const std::string& archive, const std::string& directory, std::string& error,
               std::uint64_t maxUnpackedMiB) {
    ZipArchive zip;
    return zip.open(archive, error, maxUnpackedMiB) &&
           zip.unpack(
               directory, [](const std::string&) { return true; }, error);
}

}  // namespace fmuhost
