// The deliverables' old-version bindings of fstat and fcntl, their own pow
// and logf, and their own-path lookup, through a library linked as they
// are: each C library call answers as the build machine's current version
// does here.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "floatbits.h"

namespace {

struct Probe {
    void* library = nullptr;
    int (*fstat)(int, struct stat*) = nullptr;
    int (*fcntl)(int, int, int) = nullptr;
    double (*pow)(double, double) = nullptr;
    float (*logf)(float) = nullptr;
    const char* (*resourceFolder)(void) = nullptr;
};

template <typename F>
void bind(void* library, const char* name, F* target) {
    *target = (F)dlsym(library, name);
    ASSERT_NE(*target, nullptr) << name;
}

void load(Probe* p) {
    p->library = dlopen(BASELINE_PROBE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(p->library, nullptr) << dlerror();
    bind(p->library, "probeFstat", &p->fstat);
    bind(p->library, "probeFcntl", &p->fcntl);
    bind(p->library, "probePow", &p->pow);
    bind(p->library, "probeLogf", &p->logf);
    bind(p->library, "probeResourceFolder", &p->resourceFolder);
}

TEST(GlibcBaseline, FstatAndFcntlAnswerAsTheCurrentVersions) {
    Probe p;
    load(&p);
    if (HasFatalFailure()) return;
    char path[] = "/tmp/baseline-probe-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "twelve bytes", 12), 12);
    struct stat mine, theirs;
    memset(&mine, 0x5a, sizeof mine);
    memset(&theirs, 0xa5, sizeof theirs);
    EXPECT_EQ(p.fstat(fd, &theirs), 0) << strerror(errno);
    ASSERT_EQ(fstat(fd, &mine), 0);
    EXPECT_EQ(theirs.st_dev, mine.st_dev);
    EXPECT_EQ(theirs.st_ino, mine.st_ino);
    EXPECT_EQ(theirs.st_mode, mine.st_mode);
    EXPECT_EQ(theirs.st_nlink, mine.st_nlink);
    EXPECT_EQ(theirs.st_uid, mine.st_uid);
    EXPECT_EQ(theirs.st_size, (off_t)12);
    EXPECT_EQ(theirs.st_mtim.tv_sec, mine.st_mtim.tv_sec);
    EXPECT_EQ(theirs.st_mtim.tv_nsec, mine.st_mtim.tv_nsec);

    int flags = fcntl(fd, F_GETFL);
    EXPECT_EQ(p.fcntl(fd, F_GETFL, 0), flags);
    EXPECT_EQ(p.fcntl(fd, F_SETFL, flags | O_NONBLOCK), 0);
    EXPECT_EQ(fcntl(fd, F_GETFL), flags | O_NONBLOCK);
    close(fd);
    unlink(path);

    errno = 0;
    EXPECT_EQ(p.fstat(fd, &theirs), -1);
    EXPECT_EQ(errno, EBADF);
    errno = 0;
    EXPECT_EQ(p.fcntl(fd, F_GETFL, 0), -1);
    EXPECT_EQ(errno, EBADF);
    dlclose(p.library);
}

// The deliverables' pow and logf are their own (mathlib/), not libm's:
// bit for bit those linked into this program as the deliverables link them,
// over ordinary arguments and the domain, pole and range errors, and errno
// stays as it was (musl's functions report through their results alone).
TEST(GlibcBaseline, PowAndLogfAreTheLibrarysOwn) {
    Probe p;
    load(&p);
    if (HasFatalFailure()) return;
    // Through pointers, so that the compiler evaluates none of the calls.
    double (*volatile ownPow)(double, double) = pow;
    float (*volatile ownLogf)(float) = logf;
    const double powCases[][2] = {{2.0, 0.5},    {10.0, -3.0},    {1.0000001, 1e7}, {0.3, 2.7},
                                  {-2.0, 3.0},   {-8.0, 1.0 / 3}, {0.0, -1.0},      {-0.0, -3.0},
                                  {2.0, 1024.0}, {2.0, -1075.0},  {0.0, 0.0},       {INFINITY, -2},
                                  {NAN, 0.0},    {1.0, NAN},      {1e-300, 1e-300}};
    for (const auto& c : powCases) {
        double expected = ownPow(c[0], c[1]);
        errno = 12345;
        double got = p.pow(c[0], c[1]);
        EXPECT_EQ(errno, 12345) << "pow(" << c[0] << ", " << c[1] << ")";
        if (isnan(expected))
            EXPECT_TRUE(isnan(got)) << "pow(" << c[0] << ", " << c[1] << ") = " << got;
        else
            EXPECT_EQ(bitsOf(got), bitsOf(expected))
                << "pow(" << c[0] << ", " << c[1] << ") = " << got;
    }
    const float logfCases[] = {1.0f, 2.0f,  0.1f,  3.4e38f,  1e-45f,
                               0.0f, -0.0f, -1.0f, INFINITY, NAN};
    for (float x : logfCases) {
        float expected = ownLogf(x);
        errno = 12345;
        float got = p.logf(x);
        EXPECT_EQ(errno, 12345) << "logf(" << x << ")";
        if (isnan(expected))
            EXPECT_TRUE(isnan(got)) << "logf(" << x << ") = " << got;
        else
            EXPECT_EQ(bitsOf(got), bitsOf(expected)) << "logf(" << x << ") = " << got;
    }
    dlclose(p.library);
}

// The folder two levels above the library's own folder (as resources/ is
// to binaries/<platform>/), not the program's.
TEST(GlibcBaseline, ResourceFolderIsFoundFromTheLibrarysPath) {
    Probe p;
    load(&p);
    if (HasFatalFailure()) return;
    std::string path = BASELINE_PROBE_LIBRARY;
    size_t cut = path.rfind('/');
    for (int up = 0; up < 2; up++) cut = path.rfind('/', cut - 1);
    EXPECT_EQ(std::string(p.resourceFolder()), path.substr(0, cut + 1) + "resources/");
    dlclose(p.library);
}

}  // namespace
