// The folder of an FMU: given directly, or a private temporary folder that
// an archive is unpacked into and that is removed again on destruction.
// Of an archive only what the host and the model read is unpacked: the
// model description and the resources at first, the library of this
// process's platform once the interface type is known.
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

    // An archive may unpack to at most maxUnpackedMiB in total (counting
    // every entry, unpacked or not).
    bool open(const std::string& path, std::string& error,
              std::uint64_t maxUnpackedMiB = defaultMaxUnpackedMiB);
    // The binaries folder of this platform, without the library of the
    // other interface type (unneeded's, when it is another library).
    bool unpackBinaries(const std::string& identifier, const std::string& unneeded,
                        std::string& error);
    const std::string& root() const { return root_; }
    // file:// addresses of the resources folder and of the folder itself.
    std::string resourceLocation() const;
    std::string location() const;

private:
    std::string root_;
    std::string temporary_;
    // An archive's, until its binaries are unpacked.
    ZipArchive archive_;
};

}  // namespace fmuhost

#endif
