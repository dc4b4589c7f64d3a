# What compresses the PNG files' image data, chosen at configure time:
#   RIPPLE_DEFLATE=isal        Intel's ISA-L (libisal-dev), the quickest
#                              where it is built (x86-64 and 64-bit ARM),
#                              but not reproducible: a few pictures in a
#                              thousand come out as other bytes (of the same
#                              pixels) from one run to the next, as the
#                              addresses the process is given change
#   RIPPLE_DEFLATE=libdeflate  libdeflate (libdeflate-dev), everywhere: the
#                              same script gives the same files every run
#   RIPPLE_DEFLATE=auto        libdeflate
# Sets RIPPLE_DEFLATE_SOURCE (the source file, relative to
# src/platform/pictures/), RIPPLE_DEFLATE_TARGET (the library to link) and
# RIPPLE_DEFLATE_NAME (how --version starts its line).
set(RIPPLE_DEFLATE auto CACHE STRING "What compresses the PNG files: auto, isal or libdeflate")
set_property(CACHE RIPPLE_DEFLATE PROPERTY STRINGS auto isal libdeflate)

find_package(PkgConfig REQUIRED)
if(RIPPLE_DEFLATE STREQUAL "auto")
  set(ripple_deflate_backend libdeflate)
elseif(RIPPLE_DEFLATE STREQUAL "isal" OR RIPPLE_DEFLATE STREQUAL "libdeflate")
  set(ripple_deflate_backend ${RIPPLE_DEFLATE})
else()
  message(FATAL_ERROR "RIPPLE_DEFLATE must be auto, isal or libdeflate, not '${RIPPLE_DEFLATE}'")
endif()

if(ripple_deflate_backend STREQUAL "isal")
  pkg_check_modules(ISAL REQUIRED IMPORTED_TARGET GLOBAL libisal)
  set(RIPPLE_DEFLATE_SOURCE image_data_deflate_isal.cpp)
  set(RIPPLE_DEFLATE_TARGET PkgConfig::ISAL)
  set(RIPPLE_DEFLATE_NAME "ISA-L 2.")
else()
  pkg_check_modules(DEFLATE REQUIRED IMPORTED_TARGET GLOBAL libdeflate)
  set(RIPPLE_DEFLATE_SOURCE image_data_deflate_libdeflate.cpp)
  set(RIPPLE_DEFLATE_TARGET PkgConfig::DEFLATE)
  set(RIPPLE_DEFLATE_NAME "libdeflate 1.")
endif()
message(STATUS "ripple PNG compression: ${ripple_deflate_backend} (RIPPLE_DEFLATE=${RIPPLE_DEFLATE})")
