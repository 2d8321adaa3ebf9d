// Unpacks a zip archive (an FMU) into a directory that the caller owns.
#ifndef FMUHOST_ZIP_UNPACK_H
#define FMUHOST_ZIP_UNPACK_H

#include <cstdint>
#include <string>

namespace fmuhost {

// What an archive may unpack to in total unless the caller allows more.
const std::uint64_t defaultMaxUnpackedMiB = 1024;

// An entry that unpacks to more than this many times its packed size (and
// to more than a MiB) is taken for a zip bomb.
const std::uint64_t maxExpansionRatio = 1000;

// Entry names must stay inside the directory: absolute names, "..",
// backslashes and symbolic links are refused, and no file is written
// twice or through an existing link. Only stored and deflated entries
// are supported. Each entry is streamed to its file in bounded memory;
// archives whose entries add up to more than maxUnpackedMiB, that expand
// absurdly, or whose entries overlap are refused before anything is
// written.
bool unpackZip(const std::string& archive, const std::string& directory, std::string& error,
               std::uint64_t maxUnpackedMiB = defaultMaxUnpackedMiB);

// True when the entry name is a relative path without "..", "." or empty
// components.
bool isSafeEntryName(const std::string& name);

}  // namespace fmuhost

#endif
