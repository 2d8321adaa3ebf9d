/*
 * Turns a path to an FMU into a folder the rest of the host can read. A directory is used in
 * place; an archive is unpacked in two passes into a temporary folder, first by open and then by
 * unpackBinaries. Whether temporary_ is empty tells the two cases apart in every later step,
 * including the cleanup. The location methods turn the resulting root into percent-encoded file
 * addresses.
 */
#include "fmu_folder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include <sys/stat.h>

#include "fmu_library.h"
#include "zip_unpack.h"

namespace fmuhost {

FmuFolder::~FmuFolder() {
    // Set only for an archive, so a folder the user named is not deleted.
    if (!temporary_.empty()) {
        // remove_all does not follow links out of the folder.
        std::error_code ignored;
        std::filesystem::remove_all(temporary_, ignored);
    }
}

bool FmuFolder::open(const std::string& path, std::string& error, std::uint64_t maxUnpackedMiB) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        std::error_code failed;
        const std::filesystem::path absolute = std::filesystem::absolute(path, failed);
        // Made absolute because the file addresses are built from root_. For example /a/b/../c/
        // becomes /a/c/ here and /a/c after the loop; a plain "/" is kept.
        root_ = failed ? path : absolute.lexically_normal().string();
        while (root_.size() > 1 && root_.back() == '/') {
            root_.pop_back();
        }
        return true;
    }
    const char* base = std::getenv("TMPDIR");
    // A relative TMPDIR is passed over, since root_ has to be absolute for the file addresses.
    std::string pattern = (base != nullptr && base[0] == '/') ? base : "/tmp";
    pattern += "/fmuhost-XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs a writable buffer with a terminating
    // null.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkdtemp makes a fresh folder only this user can enter.
    if (mkdtemp(name.data()) == nullptr) {
        error = "cannot create a temporary folder: " + std::string(std::strerror(errno));
        return false;
    }
    // Recorded before anything is unpacked, so that the destructor also removes the folder after a
    // failed or partial unpack.
    temporary_ = name.data();
    // The model reads its resources through the location the host gives it.
    const auto described = [](const std::string& entry) {
        return entry == "modelDescription.xml" || entry.compare(0, 10, "resources/") == 0;
    };
    if (!archive_.open(path, error, maxUnpackedMiB) ||
        !archive_.unpack(temporary_, described, error)) {
        return false;
    }
    root_ = temporary_;
    return true;
}

bool FmuFolder::unpackBinaries(const std::string& identifier, const std::string& unneeded,
                               std::string& error) {
    // A folder given directly already has its binaries.
    if (temporary_.empty()) {
        return true;
    }
    const std::string folder = std::string("binaries/") + platformFolder() + "/";
    // When both interface types share one identifier, its library is needed and nothing is
    // skipped. With identifier A and unneeded B on a 64-bit host, binaries/linux64/B.so is left
    // out. An empty skipped matches no entry, as the entries compared with it start with folder.
    const std::string skipped =
        unneeded.empty() || unneeded == identifier ? std::string() : folder + unneeded + ".so";
    const auto binary = [&](const std::string& entry) {
        return entry.compare(0, folder.size(), folder) == 0 && entry != skipped;
    };
    const bool unpacked = archive_.unpack(temporary_, binary, error);
    // Closed whether or not the unpacking worked, so this method is meant to be called once, after
    // open.
    archive_.close();
    return unpacked;
}

namespace {

std::string fileUri(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    // Unsigned, so that bytes from 128 up give a valid index into hex. A space, 0x20, becomes %20,
    // and the byte 0xC3 becomes %C3. Slashes stay, as they separate the folders.
    for (unsigned char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '/' || c == '-' || c == '_' || c == '.' ||
                           c == '~';
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

}  // namespace

std::string FmuFolder::resourceLocation() const { return fileUri(root_ + "/resources"); }

std::string FmuFolder::location() const { return fileUri(root_); }

}  // namespace fmuhost
