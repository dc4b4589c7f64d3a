# Libraries are found as archives (libpng.a, not libpng.so), for programs
# linked with -static-pie (see aarch64-linux-gnu.cmake).
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
