# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (the POSIX
# thread model, which std::thread needs), against the libraries that
# tools/windows_dependencies builds from Debian's source packages into
# RIPPLE_WINDOWS_PREFIX; the programs run under wine64, which is also how
# the build runs the test programs to list their tests.
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/x86_64-w64-mingw32.cmake \
#     -DRIPPLE_WINDOWS_PREFIX=<the libraries' folder>
# tools/bootstrap windows does all of it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_AR x86_64-w64-mingw32-gcc-ar-posix)
set(CMAKE_RANLIB x86_64-w64-mingw32-gcc-ranlib-posix)

# The libraries are looked for in the compiler's own folder (zlib, which
# Debian ships built for MinGW) and in the folder of the ones built here.
set(RIPPLE_WINDOWS_PREFIX "" CACHE PATH "Where tools/windows_dependencies put SDL2, libpng, giflib and libdeflate")
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${RIPPLE_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config must see the Windows libraries' .pc files only.
set(ENV{PKG_CONFIG_LIBDIR} "${RIPPLE_WINDOWS_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)

# One file to unpack and run: the C++ runtime, the threads library and
# every library above are linked into the program, zlib too.
set(ZLIB_USE_STATIC_LIBS ON)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
