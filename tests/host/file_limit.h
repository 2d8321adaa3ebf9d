// A child host run whose files may grow to a given size at most: a write
// beyond it then fails with EFBIG instead of killing the process.
#pragma once

#include <signal.h>
#include <sys/resource.h>

inline void limitFileSize(rlim_t bytes) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit files;
    files.rlim_cur = files.rlim_max = bytes;
    setrlimit(RLIMIT_FSIZE, &files);
}
