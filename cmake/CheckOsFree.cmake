# Fails the configure step when a file of the core (src/services,
# src/display), the input library (src/input) or the display seam
# (src/platform/display.h) includes anything but the standard library and
# those same files: the core must build and be tested with no system
# headers, no SDL, no libpng, no libchafa.
function(ripple_check_os_free source_root)
  # The standard library headers the core may use, C++ and C-compatible.
  set(allowed
    algorithm array atomic bit cassert cerrno cfloat charconv chrono cmath cstddef cstdint cstdio
    cstdlib cstring cctype cfenv climits compare condition_variable deque exception functional
    initializer_list iterator limits map memory mutex new numeric optional span stdexcept tuple
    string string_view system_error thread type_traits utility variant vector
    # The compiler's own vector intrinsics: no system behind them.
    immintrin.h emmintrin.h wasm_simd128.h)
  set(problems "")
  foreach(file IN LISTS ARGN)
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include")
    file(RELATIVE_PATH shown "${source_root}" "${file}")
    foreach(line IN LISTS includes)
      if(line MATCHES "<([^>]+)>")
        list(FIND allowed "${CMAKE_MATCH_1}" at)
        if(at EQUAL -1)
          string(APPEND problems "\n  src/${shown}: <${CMAKE_MATCH_1}> is not a standard library header it may use")
        endif()
      elseif(line MATCHES "\"([^\"]+)\"")
        set(target "${CMAKE_MATCH_1}")
        if(NOT target MATCHES "^(services|display|input)/" AND NOT target STREQUAL "platform/display.h")
          string(APPEND problems "\n  src/${shown}: \"${target}\" is outside the core")
        elseif(NOT EXISTS "${source_root}/${target}")
          string(APPEND problems "\n  src/${shown}: \"${target}\" does not exist")
        endif()
      endif()
    endforeach()
  endforeach()
  if(problems)
    message(FATAL_ERROR "The core includes what it must not:${problems}")
  endif()
endfunction()
