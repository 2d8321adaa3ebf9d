// Unpacks a zip archive (an FMU) into a directory that the caller owns.
#ifndef FMUHOST_ZIP_UNPACK_H
#define FMUHOST_ZIP_UNPACK_H

#include <string>

namespace fmuhost {

// Entry names must stay inside the directory: absolute names, "..",
// backslashes and symbolic links are refused, and no file is written
// twice or through an existing link. Only stored and deflated entries
// are supported.
bool unpackZip(const std::string& archive, const std::string& directory, std::string& error);

// True when the entry name is a relative path without "..", "." or empty
// components.
bool isSafeEntryName(const std::string& name);

}  // namespace fmuhost

#endif
