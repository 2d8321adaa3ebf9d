// The folder of an FMU: given directly, or a private temporary folder that
// an archive is unpacked into and that is removed again on destruction.
#ifndef FMUHOST_FMU_FOLDER_H
#define FMUHOST_FMU_FOLDER_H

#include <cstdint>
#include <string>

#include "zip_unpack.h"

namespace fmuhost {

class FmuFolder {
public:
    FmuFolder() = default;
    FmuFolder(const FmuFolder&) = delete;
    FmuFolder& operator=(const FmuFolder&) = delete;
    ~FmuFolder();

    // An archive may unpack to at most maxUnpackedMiB in total.
    bool open(const std::string& path, std::string& error,
              std::uint64_t maxUnpackedMiB = defaultMaxUnpackedMiB);
    const std::string& root() const { return root_; }
    // file:// addresses of the resources folder and of the folder itself.
    std::string resourceLocation() const;
    std::string location() const;

private:
    std::string root_;
    std::string temporary_;
};

}  // namespace fmuhost

#endif
