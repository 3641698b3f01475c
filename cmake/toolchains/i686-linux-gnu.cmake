# SPDX-License-Identifier: MIT
# Cross build for 32-bit x86 Linux with Debian's cross compiler
# (g++-i686-linux-gnu).  The target's MPFR, GMP and GoogleTest come from
# Debian multiarch (libmpfr-dev:i386 libgmp-dev:i386 libgtest-dev:i386).
# The tests run natively through the cross sysroot's loader, so the C library
# is the one the compiler linked against.  Nothing here chooses the
# floating-point unit: kvt's own CMakeLists.txt gives its code SSE2 arithmetic
# on 32-bit x86 whatever toolchain builds it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR
  /usr/i686-linux-gnu/lib/ld-linux.so.2 --library-path /usr/i686-linux-gnu/lib)
