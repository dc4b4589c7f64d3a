// SetTextCursor, PrintString, PrintInteger and EndLine with any values and
// bytes, onto the screen or into a redirected standard output: the cursor
// follows the slow reference and stays on the grid, a bad position is
// error 5 and nothing else fails, and at the end every cell shows the glyph
// of the byte the reference put there.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "byte_streams.h"
#include "fake_platform.h"
#include "fuzz_input.h"
#include "services/console.h"
#include "services/font8x16.h"
#include "services/presenter.h"
#include "services/runtime_error.h"
#include "services/screen.h"
#include "services/text.h"
#include "text_reference.h"

namespace ripple::fuzz {
namespace {

void CheckCursor(const TextCursor& cursor, const TextReference& reference) {
  FUZZ_CHECK(cursor.row >= 1 && cursor.row <= 30);
  FUZZ_CHECK(cursor.column >= 1 && cursor.column <= 81);
  FUZZ_CHECK(cursor.row == reference.row());
  FUZZ_CHECK(cursor.column == reference.column());
  // Nothing but the mode switch may change the window, width or colours.
  const TextCursor fresh{};
  FUZZ_CHECK(cursor.window_top == fresh.window_top);
  FUZZ_CHECK(cursor.window_bottom == fresh.window_bottom);
  FUZZ_CHECK(cursor.last_row == fresh.last_row);
  FUZZ_CHECK(cursor.width == fresh.width);
  FUZZ_CHECK(cursor.text_colour == fresh.text_colour);
  FUZZ_CHECK(cursor.fill_colour == fresh.fill_colour);
}

// Each cell holds the glyph of the reference's byte, text colour on 0, or
// is all 0 where no glyph was drawn.
FUZZ_NOT_EXPLORED void CheckCells(const ScreenState& screen, const TextReference& reference) {
  // Plain pointers: the checked operator[] of std::array is a call of its own
  // that the coverage would count again for every pixel.
  const std::uint8_t* surface = screen.surface.data();
  for (int row = 1; row <= 30; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const int code = reference.Cell(row, column);
      const std::size_t cell = static_cast<std::size_t>((row - 1) * 80 + column - 1);
      FUZZ_CHECK(screen.cell_text[cell] == (code == TextReference::kBlank ? 0 : code));
      for (int line = 0; line < 16; ++line) {
        const std::uint8_t bits =
            code == TextReference::kBlank ? 0 : kFont8x16[static_cast<std::size_t>(code)][line];
        for (int bit = 0; bit < 8; ++bit) {
          const int x = (column - 1) * 8 + bit;
          const int y = (row - 1) * 16 + line;
          const std::uint8_t shown = surface[y * 640 + x];
          FUZZ_CHECK(shown == (((bits >> (7 - bit)) & 1) != 0 ? 15 : 0));
        }
      }
    }
  }
}

// A row and a column: mostly near the grid, where the limits are, sometimes
// any 16-bit value at all.
std::int16_t Position(FuzzInput& in, int span) {
  const std::uint8_t selector = in.Byte();
  if (selector < 0x40) return in.Int16();
  return static_cast<std::int16_t>(selector % (span + 3) - 1);
}

void RunOne(FuzzInput& in, TextTarget target, TextReference& reference) {
  switch (in.Byte() % 5) {
    case 0: {
      const std::int16_t row = Position(in, 30);
      const std::int16_t column = Position(in, 80);
      const bool accepted = reference.SetCursor(row, column);
      std::optional<ErrorCode> raised;
      try {
        SetTextCursor(target.cursor, row, column);
      } catch (const RuntimeError& e) {
        raised = e.code();
      }
      FUZZ_CHECK(accepted ? !raised : raised == ErrorCode::kIllegalFunctionCall);
      break;
    }
    case 1:
    case 2: {
      // Lengths beyond a row, and beyond a whole screen of rows now and then.
      const std::size_t length = in.Byte();
      const std::size_t scale = in.Byte() % 4 == 0 ? 9 : 1;
      const std::string text(in.Bytes(length * scale));
      reference.Print(text);
      PrintString(target, text);
      break;
    }
    case 3: {
      const std::int16_t value = in.Int16();
      reference.Print(TextReference::Format(value));
      PrintInteger(target, value);
      break;
    }
    default:
      reference.EndLine();
      EndLine(target);
      break;
  }
}

}  // namespace
}  // namespace ripple::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ripple;
  using namespace ripple::fuzz;
  FuzzInput in(data, size);
  const bool redirected = (in.Byte() & 1) != 0;
  // On the heap, where AddressSanitizer guards both ends; made once, and
  // laid out afresh by the mode switch for every input.
  static const auto screen = std::make_unique<ScreenState>();
  static const auto cursor = std::make_unique<TextCursor>();
  screen->mode = kTextMode;
  testing::FakePlatform display;  // only gives the graphics mode
  SetScreenMode(*screen, *cursor, display, kGraphicsMode);
  testing::StringOutput output;
  const TextTarget target{*screen, *cursor, redirected ? &output : nullptr};
  TextReference reference(redirected);
  for (int call = 0; call < 64 && !in.Empty(); ++call) {
    RunOne(in, target, reference);
    CheckCursor(*cursor, reference);
  }
  if (redirected) {
    FUZZ_CHECK(output.text() == reference.output());
    // Redirected text never reaches the screen.
    CheckCells(*screen, TextReference(true));
  } else {
    FUZZ_CHECK(output.text().empty());
    CheckCells(*screen, reference);
  }
  return 0;
}
