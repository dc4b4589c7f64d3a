# Cross-compiling for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu,
# against the multiarch :arm64 libraries (libpng-dev:arm64 and friends);
# the programs run under qemu-aarch64 (Debian's qemu-user), which is also
# how the build runs the test programs to list their tests.
#   cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
# tools/bootstrap aarch64 does all of it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# The cross compiler's own C library lives here; the multiarch libraries
# in /usr/lib/aarch64-linux-gnu, which CMake finds by the library
# architecture above.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# pkg-config must see the arm64 .pc files only.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)

# Every program is linked statically (the :arm64 packages ship the static
# libraries too). Debian 12's qemu-user (7.2) never comes back from a
# dynamically linked aarch64 program's first pthread_create: it walks the
# dynamic loader's list of thread stacks for ever. A static program starts
# and joins its threads there as on the machine itself, so the program,
# its tests and the icon step run with their threads. Position-independent
# (static-pie), so that the program still loads at a random address.
# CMake sets the library suffixes after this file, when it loads the
# platform's rules, so the archives are asked for at the end of project().
set(CMAKE_EXE_LINKER_FLAGS_INIT -static-pie)
set(CMAKE_PROJECT_INCLUDE ${CMAKE_CURRENT_LIST_DIR}/static-archives.cmake)

# GCC 12 for aarch64 warns of a one-byte overflow inside std::vector's
# fill constructor of a small struct (the inlined copy loop, which is
# sound); the warning stays, but does not stop the build.
set(CMAKE_CXX_FLAGS_INIT "-Wno-error=stringop-overflow")
