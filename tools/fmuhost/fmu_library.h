// The FMU's shared library, opened with dlopen and closed on destruction.
#ifndef FMUHOST_FMU_LIBRARY_H
#define FMUHOST_FMU_LIBRARY_H

#include <string>

namespace fmuhost {

class SharedLibrary {
public:
    SharedLibrary() = default;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;
    ~SharedLibrary();

    bool open(const std::string& path, std::string& error);
    // Symbol names get this prefix; FMI 1.0 libraries prefix every call
    // with their model identifier and an underscore.
    void setPrefix(const std::string& prefix) { prefix_ = prefix; }
    void* symbol(const std::string& name) const;
    const std::string& prefix() const { return prefix_; }

private:
    void* handle_ = nullptr;
    std::string prefix_;
};

// The folder below binaries/ of this process's libraries: linux64, or
// linux32 for a 32-bit host.
const char* platformFolder();
// binaries/<platformFolder()>/<identifier>.so below the FMU's folder.
std::string libraryPath(const std::string& fmuRoot, const std::string& identifier);

// Casts the symbol to the pointer's type; an absent required symbol is an error.
template <typename T>
bool resolveSymbol(const SharedLibrary& library, const char* name, bool required, T& target,
                   std::string& error) {
    void* address = library.symbol(name);
    // The object-to-function pointer conversion is what dlsym is made for.
    target = reinterpret_cast<T>(address);
    if (address == nullptr && required) {
        error = "the FMU's library does not export " + library.prefix() + name;
        return false;
    }
    return true;
}

}  // namespace fmuhost

#endif
