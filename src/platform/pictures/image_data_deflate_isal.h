#pragma once

#include <isa-l.h>

#include <cstddef>
#include <cstdint>
#include <span>

#include "services/result.h"

namespace ripple {

// ISA-L's level 0 (one pass, its fixed code lengths): the level whose
// bytes depend on the rows alone. Levels 1 and 2 also follow the address of
// the stream record: a record at some addresses (about one in 2,000 on the
// AVX-512 processor where it was found) gives another stream of the same
// rows, wherever the rows, the level buffer and the output lie and whatever
// they held, so with address randomisation a picture now and then came out
// as other bytes from one run to the next.
inline constexpr int kIsalLevel = 0;

// Room enough for the stream of `rows` bytes that do not compress.
std::size_t IsalRoomFor(std::size_t rows);

// Compresses `rows` as one zlib stream into `out` (IsalRoomFor bytes at
// least), with `stream` wherever the caller keeps it, and gives the
// stream's length.
Result<std::size_t> DeflateWithStream(isal_zstream& stream, std::span<const std::uint8_t> rows,
                                      std::span<std::uint8_t> out);

}  // namespace ripple
