// Unpacks a zip archive (an FMU) into a directory that the caller owns.
#ifndef FMUHOST_ZIP_UNPACK_H
#define FMUHOST_ZIP_UNPACK_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fmuhost {

// What an archive may unpack to in total unless the caller allows more.
const std::uint64_t defaultMaxUnpackedMiB = 1024;

// One entry of the central directory, checked.
struct ZipEntry {
    std::string name;
    std::uint32_t method = 0;
    std::uint32_t crc = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t size = 0;
    std::uint64_t localOffset = 0;
    // Where the packed data begins, from the local header.
    std::uint64_t dataStart = 0;
};

// An archive whose whole central directory has been read and checked, so
// that any part of it can then be unpacked: a host unpacks what it runs and
// leaves the rest packed.
//
// Entry names must stay inside the directory: absolute names, "..",
// backslashes and symbolic links are refused, and no file is written
// twice or through an existing link. Only stored and deflated entries
// are supported. Archives whose entries add up to more than maxUnpackedMiB
// or whose entries overlap are refused by open, before anything is
// written, whichever entries are unpacked later. Each entry goes to its
// file in bounded memory (one of up to 16 MiB is inflated in memory, a
// larger one streamed) and is stopped at its declared size: a bomb writes
// no more than its entries declare, however well its data compress. Size
// and checksum are checked as the entry is unpacked.
class ZipArchive {
public:
    ZipArchive() = default;
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;
    ~ZipArchive();

    bool open(const std::string& archive, std::string& error,
              std::uint64_t maxUnpackedMiB = defaultMaxUnpackedMiB);
    // Unpacks the entries (files and folders) whose names wanted accepts,
    // in the archive's order, with the folders on their way.
    bool unpack(const std::string& directory, const std::function<bool(const std::string&)>& wanted,
                std::string& error) const;
    void close();

    const std::vector<ZipEntry>& entries() const { return entries_; }

private:
    bool readDirectory(std::uint64_t maxUnpackedMiB, std::string& error);
    bool locateData(std::string& error);

    std::string path_;
    int fd_ = -1;
    std::uint64_t directoryOffset_ = 0;
    std::vector<ZipEntry> entries_;
};

// The whole archive into directory.
bool unpackZip(const std::string& archive, const std::string& directory, std::string& error,
               std::uint64_t maxUnpackedMiB = defaultMaxUnpackedMiB);

// True when the entry name is a relative path without "..", "." or empty
// components.
bool isSafeEntryName(const std::string& name);

}  // namespace fmuhost

#endif
