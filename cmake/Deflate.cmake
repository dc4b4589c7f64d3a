# What compresses the PNG files' image data, chosen at configure time:
#   RIPPLE_DEFLATE=isal        Intel's ISA-L (libisal-dev) at its level 0,
#                              the quickest where it is built (x86-64 and
#                              64-bit ARM)
#   RIPPLE_DEFLATE=libdeflate  libdeflate (libdeflate-dev) at its level 1,
#                              everywhere: smaller files, in more time
#   RIPPLE_DEFLATE=auto        ISA-L where pkg-config finds it, otherwise
#                              libdeflate
# Either gives the same files for the same script every run.
# Sets RIPPLE_DEFLATE_SOURCE (the source file, relative to
# src/platform/pictures/), RIPPLE_DEFLATE_TARGET (the library to link) and
# RIPPLE_DEFLATE_NAME (how --version starts its line) and
# RIPPLE_DEFLATE_BACKEND (isal or libdeflate).
set(RIPPLE_DEFLATE auto CACHE STRING "What compresses the PNG files: auto, isal or libdeflate")
set_property(CACHE RIPPLE_DEFLATE PROPERTY STRINGS auto isal libdeflate)

find_package(PkgConfig REQUIRED)
if(RIPPLE_DEFLATE STREQUAL "auto")
  pkg_check_modules(ISAL QUIET IMPORTED_TARGET GLOBAL libisal)
  if(ISAL_FOUND)
    set(ripple_deflate_backend isal)
  else()
    set(ripple_deflate_backend libdeflate)
  endif()
elseif(RIPPLE_DEFLATE STREQUAL "isal" OR RIPPLE_DEFLATE STREQUAL "libdeflate")
  set(ripple_deflate_backend ${RIPPLE_DEFLATE})
else()
  message(FATAL_ERROR "RIPPLE_DEFLATE must be auto, isal or libdeflate, not '${RIPPLE_DEFLATE}'")
endif()

if(ripple_deflate_backend STREQUAL "isal")
  if(NOT ISAL_FOUND)
    pkg_check_modules(ISAL REQUIRED IMPORTED_TARGET GLOBAL libisal)
  endif()
  set(RIPPLE_DEFLATE_SOURCE image_data_deflate_isal.cpp)
  set(RIPPLE_DEFLATE_TARGET PkgConfig::ISAL)
  set(RIPPLE_DEFLATE_NAME "ISA-L 2.")
else()
  pkg_check_modules(DEFLATE REQUIRED IMPORTED_TARGET GLOBAL libdeflate)
  set(RIPPLE_DEFLATE_SOURCE image_data_deflate_libdeflate.cpp)
  set(RIPPLE_DEFLATE_TARGET PkgConfig::DEFLATE)
  set(RIPPLE_DEFLATE_NAME "libdeflate 1.")
endif()
set(RIPPLE_DEFLATE_BACKEND ${ripple_deflate_backend})
message(STATUS "ripple PNG compression: ${ripple_deflate_backend} (RIPPLE_DEFLATE=${RIPPLE_DEFLATE})")
