// Directory streams over opendir/readdir, and readDirectory, which lists
// the names of a directory into a String array.
#include <errno.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "arrayops.h"
#include "messages.h"
#include "utilities.h"

// Wraps a platform directory search in a stream that can be read, rewound and repositioned, and
// fills a String array from it. Opening checks the path and copies it into the stream, while the
// search itself starts with the first read at position 0. Each successful read overwrites the one
// record inside the stream, so a name has to be copied before the next read. Failures are told
// through errno: a NULL from a read means a plain end when errno is 0. The stream is heap memory
// that closeDirectoryStream must release.
DirectoryStream* openDirectoryStream(const char* name) {
    errno = 0;
    if (!name) {
        errno = EFAULT;
        return NULL;
    }
    if (name[0] == '\0') {
        errno = ENOTDIR;
        return NULL;
    }
    struct stat info;
    if (stat(name, &info) != 0) return NULL;  // ENOENT when there is no such name
    if (!S_ISDIR(info.st_mode)) {
        errno = ENOTDIR;
        return NULL;
    }
    size_t length = strlen(name);
    // The directory name is stored in the same block, from pattern onward: "abc" needs 3 + 1 bytes
    // beyond the offset. One free therefore releases everything.
    DirectoryStream* stream =
        (DirectoryStream*)malloc(offsetof(DirectoryStream, pattern) + length + 1);
    if (!stream) {
        errno = ENOMEM;
        return NULL;
    }
    memset(stream, 0, offsetof(DirectoryStream, pattern));
    memcpy(stream->pattern, name, length + 1);
    // The entry points into its own stream, so a stream must not be copied or moved as a plain
    // struct; readDirectoryStream refuses one whose pointer no longer matches.
    stream->entry.name = stream->record.name;
    stream->handle = NULL;
    stream->position = 0;
    errno = 0;
    return stream;
}

static void closeSearch(DirectoryStream* stream) {
    if (stream->handle) closedir(stream->handle);
    stream->handle = NULL;
}

DirectoryEntry* readDirectoryStream(DirectoryStream* stream) {
    errno = 0;
    if (!stream) {
        errno = EFAULT;
        return NULL;
    }
    if (stream->entry.name != stream->record.name) {
        errno = EINVAL;
        return NULL;
    }
    // Once the listing has ended, further reads answer NULL with errno 0, so the reason of a
    // failure is told once, by the read that met it.
    if (stream->position == -1) return NULL;
    if (stream->position == 0) {
        closeSearch(stream);
        stream->handle = opendir(stream->pattern);
        if (!stream->handle) {
            // The reader cannot start: the listing ends with the reason kept.
            int error = errno;
            stream->position = -1;
            errno = error;
            return NULL;
        }
    }
    // readdir returns NULL both at the end and on an error; only an errno cleared beforehand tells
    // the two apart.
    errno = 0;
    struct dirent* found = readdir(stream->handle);
    if (!found) {
        // closedir may change errno, so the result of readdir is kept across the cleanup.
        int error = errno;
        closeSearch(stream);
        stream->position = -1;
        errno = error;
        return NULL;
    }
    snprintf(stream->record.name, sizeof stream->record.name, "%s", found->d_name);
    stream->position += 1;
    stream->entry.number = 0;
    stream->entry.recordLength = 0;
    stream->entry.nameLength = (uint16_t)strlen(stream->record.name);
    return &stream->entry;
}

int closeDirectoryStream(DirectoryStream* stream) {
    errno = 0;
    if (!stream) {
        errno = EFAULT;
        return -1;
    }
    int result = 0;
    if (stream->handle) result = closedir(stream->handle);
    free(stream);
    return result;
}

void rewindDirectoryStream(DirectoryStream* stream) {
    errno = 0;
    if (!stream) {
        errno = EFAULT;
        return;
    }
    closeSearch(stream);
    stream->position = 0;
}

int32_t tellDirectoryStream(DirectoryStream* stream) {
    errno = 0;
    if (!stream) {
        errno = EFAULT;
        return -1;
    }
    return stream->position;
}

// Positions are counts of entries read, so seeking starts over and reads forward: position 3
// rewinds and reads three entries. If the directory has fewer, the stream stays at the end, -1.
void seekDirectoryStream(DirectoryStream* stream, int32_t position) {
    errno = 0;
    if (!stream) {
        errno = EFAULT;
        return;
    }
    if (position < -1) {
        errno = EINVAL;
        return;
    }
    if (position == -1) {
        closeSearch(stream);
        stream->position = -1;
        return;
    }
    rewindDirectoryStream(stream);
    while (stream->position < position && readDirectoryStream(stream) != NULL) {
    }
}

static const char namesFailure[] = "Not possible to get file names of \"%s\":\n%s";

// Fills names with exactly nNames copies, leaving out "." and "..", in the order the directory
// reader gives them. More or fewer entries than nNames is an error, as the caller's array has a
// fixed size.
void readDirectoryNames(String directory, Integer nNames, String* names) {
    DirectoryStream* stream = openDirectoryStream(directory);
    if (!stream) {
        modelErrorFormat("1: Not possible to get file names of \"%s\":\n%s", directory,
                         strerror(errno));
        return;
    }
    Integer found = 0;
    DirectoryEntry* entry;
    while ((entry = readDirectoryStream(stream)) != NULL) {
        if (strcmp(entry->name, ".") == 0 || strcmp(entry->name, "..") == 0) continue;
        if (found >= nNames) {
            // The stream is closed before the error is raised, here and in the branches below, so
            // that it is released even if the raise does not return.
            closeDirectoryStream(stream);
            modelErrorFormat(
                "Not possible to get file names of \"%s\":\nMore files in this "
                "directory as reported by nFiles (= %i)",
                directory, (int)nNames);
            return;
        }
        char* copy = allocateStringOrNull(entry->nameLength);
        if (!copy) {
            int error = errno;
            closeDirectoryStream(stream);
            if (error != 0)
                modelErrorFormat(namesFailure, directory, strerror(error));
            else
                modelErrorFormat("Not possible to get file names of \"%s\":\nNot enough storage",
                                 directory);
            return;
        }
        memcpy(copy, entry->name, (size_t)entry->nameLength + 1);
        names[found++] = copy;
        errno = 0;
    }
    // The loop ends on NULL for the end and for a failure alike; errno, left by the last read,
    // decides before the count is checked.
    if (errno != 0) {
        int error = errno;
        closeDirectoryStream(stream);
        modelErrorFormat(namesFailure, directory, strerror(error));
        return;
    }
    if (found < nNames) {
        closeDirectoryStream(stream);
        modelErrorFormat(
            "Not possible to get file names of \"%s\":\nLess files (= %d) found as "
            "defined by argument nNames (= %d)",
            directory, (int)found, (int)nNames);
        return;
    }
    if (closeDirectoryStream(stream) != 0)
        modelErrorFormat(namesFailure, directory, strerror(errno));
}

StringArray readDirectory(String directory, Integer nNames) {
    StringArray names = StringArrayNew(1, nNames);
    // The mark is taken after the array is allocated, so restoring it gives back later work-buffer
    // use but keeps names. The copied texts lie in the simple-string area, which restoreMark
    // leaves alone.
    BufferMark mark = saveMark();
    StringFill(names, "");
    readDirectoryNames(directory, nNames, names.data);
    restoreMark(mark);
    return names;
}
