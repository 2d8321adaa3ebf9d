/* The deliverables are handed on to machines whose C library may be much
 * older than the build machine's. The calls below got new symbol versions
 * in later glibc releases; the deliverable link routes them here (--wrap,
 * SIM_GLIBC_WRAPPED in cosim.cmake) and binds them to the versions that
 * every glibc since the first release for the architecture provides: stat
 * and fcntl keep their old entry points beside the new ones. (The
 * elementary functions, pow and logf among them, are the deliverable's own,
 * mathlib/'s, and need no binding.) */
#include <stdarg.h>
#include <sys/stat.h>

#if defined(__x86_64__)

__asm__(".symver __fxstat,__fxstat@GLIBC_2.2.5");
int __fxstat(int version, int fd, struct stat* status);
enum { statVersion = 1 }; /* the kernel's struct stat, as <sys/stat.h> has it */

int __wrap_fstat(int fd, struct stat* status);
int __wrap_fstat(int fd, struct stat* status) { return __fxstat(statVersion, fd, status); }

#elif defined(__i386__)

#if !defined(_FILE_OFFSET_BITS) || _FILE_OFFSET_BITS != 64
#error "the 32-bit deliverables are built with 64-bit file offsets"
#endif
__asm__(".symver __fxstat64,__fxstat64@GLIBC_2.2");
__asm__(".symver fcntl,fcntl@GLIBC_2.0");
/* struct stat is struct stat64 with 64-bit file offsets. */
int __fxstat64(int version, int fd, struct stat* status);
enum { statVersion = 3 };
/* The 64-bit file offset commands (F_GETLK64 ...) pass through unchanged,
 * as they did before fcntl64 existed. */
int oldFcntl(int fd, int command, ...) __asm__("fcntl");

int __wrap_fstat64(int fd, struct stat* status);
int __wrap_fstat64(int fd, struct stat* status) { return __fxstat64(statVersion, fd, status); }

int __wrap_fcntl64(int fd, int command, ...);
int __wrap_fcntl64(int fd, int command, ...) {
    va_list args;
    va_start(args, command);
    void* argument = va_arg(args, void*);
    va_end(args);
    return oldFcntl(fd, command, argument);
}

#else
#error "no glibc baseline for this architecture"
#endif
