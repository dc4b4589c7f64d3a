#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "services/result.h"

namespace ripple {

// A PNG file's image data: the packed rows as one zlib stream, by the
// library the build chose. That is ISA-L at its level 0 where it is built
// (x86-64 and 64-bit ARM: about a third of libdeflate's time, for a fifth
// more bytes) and libdeflate at its level 1 elsewhere. Both give bytes that
// depend on the rows alone, so a script recorded again gives the same
// files.
//
// Each thread keeps its own compressor and room for the result, so that
// workers compress side by side; the bytes returned stay valid until the
// same thread's next call.
Result<std::span<const std::uint8_t>> DeflateImageData(std::span<const std::uint8_t> rows);

// Frees what DeflateImageData keeps for the calling thread (the next call
// makes it again). A thread that compresses calls it before it ends: the
// state is not a thread_local object with a destructor, which MinGW runs
// after it has freed the thread's storage, so that the thread crashes as
// it ends.
void ReleaseThreadCompression();

// "ISA-L 2.30.0 (as built; ...)": the library, for --version.
std::string DeflateLibraryVersion();

}  // namespace ripple
