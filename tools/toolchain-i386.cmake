# 32-bit x86 build on an amd64 Debian host (g++-multilib and the i386
# library packages):
#   cmake -S . -B build-32 -DCMAKE_TOOLCHAIN_FILE=tools/toolchain-i386.cmake
# Arithmetic in SSE2 registers, never x87 extended precision, so that
# formulas round as written, as in the 64-bit build. 64-bit file offsets and
# inode numbers: without them readdir and stat fail with EOVERFLOW on large
# file systems.
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_C_FLAGS_INIT "-m32 -msse2 -mfpmath=sse -D_FILE_OFFSET_BITS=64")
set(CMAKE_CXX_FLAGS_INIT "-m32 -msse2 -mfpmath=sse -D_FILE_OFFSET_BITS=64")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-m32")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-m32")
# Search the i386 multiarch folders for libraries and package files.
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR i686)
# A kernel without 32-bit support runs i386 programs through user-mode
# emulation (package qemu-user): tools/install-dependencies.sh registers it
# with the kernel, so that programs started by tests run too; failing that,
# CTest and test discovery prefix every test program with the emulator.
execute_process(COMMAND /lib/ld-linux.so.2 --version RESULT_VARIABLE native_i386
                OUTPUT_QUIET ERROR_QUIET)
if(NOT native_i386 EQUAL 0)
  find_program(SIM_I386_EMULATOR qemu-i386 REQUIRED)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${SIM_I386_EMULATOR})
endif()
