// Resource folder of the deliverable: two levels above the library's own
// folder, found from the path of the loaded library file.
#include <errno.h>
#include <link.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "builtins.h"

enum { resourcePathCapacity = 1000 };

static const char* folder = NULL;
static int32_t firstCall = 1;
static char computedFolder[resourcePathCapacity];
static char* assignedFolder = NULL;

static const char fallbackFolder[] = "VexrunResources/";

// Position of the last backslash in text[0..length), or of the last "/"
// when that part has no backslash; -1 when it has neither.
static long lastSeparator(const char* text, size_t length) {
    for (size_t i = length; i > 0; i--) {
        if (text[i - 1] == '\\') return (long)(i - 1);
    }
    for (size_t i = length; i > 0; i--) {
        if (text[i - 1] == '/') return (long)(i - 1);
    }
    return -1;
}

int32_t resourceFolderOfLibrary(const char* libraryPath, char* target, size_t size) {
    if (libraryPath == NULL || target == NULL || size == 0) return 0;
    size_t length = strlen(libraryPath);
    // The folder name ends with the separator the path itself uses.
    char separator = strchr(libraryPath, '\\') != NULL ? '\\' : '/';
    // Drop the file name, then the library's folder, then keep the folder
    // above it with its trailing separator.
    long cut = lastSeparator(libraryPath, length);
    if (cut < 0) return 0;
    cut = lastSeparator(libraryPath, (size_t)cut);
    if (cut < 0) return 0;
    cut = lastSeparator(libraryPath, (size_t)cut);
    if (cut < 0) return 0;
    size_t keep = (size_t)cut + 1;
    static const char name[] = "resources";
    if (keep + sizeof(name) + 1 > size) return 0;
    memcpy(target, libraryPath, keep);
    memcpy(target + keep, name, sizeof(name) - 1);
    target[keep + sizeof(name) - 1] = separator;
    target[keep + sizeof(name)] = '\0';
    return 1;
}

struct OwnObjectSearch {
    uintptr_t address;
    const char* name;
};

// Stops at the loaded object one of whose segments holds the address.
static int findOwnObject(struct dl_phdr_info* info, size_t, void* data) {
    OwnObjectSearch* search = (OwnObjectSearch*)data;
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; i++) {
        const ElfW(Phdr)* segment = &info->dlpi_phdr[i];
        if (segment->p_type != PT_LOAD) continue;
        uintptr_t start = (uintptr_t)info->dlpi_addr + (uintptr_t)segment->p_vaddr;
        if (search->address - start < (uintptr_t)segment->p_memsz) {
            search->name = info->dlpi_name;
            return 1;
        }
    }
    return 0;
}

// Path of the file this code was loaded from (the deliverable's library).
// Found among the loaded objects rather than with dladdr, which older C
// libraries keep in libdl; the program itself has an empty name there and
// is named by the path it was started with.
static int32_t ownLibraryPath(char* target, size_t size) {
    OwnObjectSearch search = {(uintptr_t)&resourceFolderOfLibrary, NULL};
    if (dl_iterate_phdr(findOwnObject, &search) == 0 || search.name == NULL) return 0;
    const char* name = search.name[0] != '\0' ? search.name : program_invocation_name;
    if (name == NULL) return 0;
    size_t length = strlen(name);
    if (length + 1 > size) length = size - 1;
    memcpy(target, name, length);
    target[length] = '\0';
    return 1;
}

const char* resourceFolder(void) {
    if (firstCall && folder == NULL) {
        char path[resourcePathCapacity];
        if (ownLibraryPath(path, sizeof path) &&
            resourceFolderOfLibrary(path, computedFolder, sizeof computedFolder)) {
            folder = computedFolder;
        }
        // Only an attempt uses up the search; a folder assigned before it
        // leaves the search for a call after the folder is forgotten.
        firstCall = 0;
    }
    return folder != NULL ? folder : fallbackFolder;
}

void setResourceFolder(const char* text) {
    char* copy = NULL;
    if (text != NULL) {
        size_t length = strlen(text);
        copy = (char*)malloc(length + 1);
        if (copy == NULL) return;
        memcpy(copy, text, length + 1);
    }
    free(assignedFolder);
    assignedFolder = copy;
    folder = copy;
}
