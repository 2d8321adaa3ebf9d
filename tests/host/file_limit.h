// A child host run whose files may grow to a given size at most. The host
// itself ignores SIGXFSZ, so that a write beyond the limit fails with EFBIG
// instead of killing it.
#pragma once

#include <sys/resource.h>

inline void limitFileSize(rlim_t bytes) {
    struct rlimit files;
    files.rlim_cur = files.rlim_max = bytes;
    setrlimit(RLIMIT_FSIZE, &files);
}
