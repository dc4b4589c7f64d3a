#include "platform/terminal/terminal_picture.h"

#include <chafa.h>

#include <algorithm>
#include <string_view>

#include "display/caption_text.h"
#include "platform/terminal/console_palette.h"
#include "services/screen.h"

namespace ripple {

namespace {

constexpr int kBytesPerPixel = 3;
// Glyph pixels take the text colour, every other pixel of the cell colour 0.
constexpr std::uint8_t kTextColour = 15;
constexpr std::uint8_t kGlyphBackgroundColour = 0;

// COLORTERM=truecolor (or 24bit) is how a terminal, or a multiplexer such
// as tmux passing it on, says it takes 24-bit colours whatever its TERM.
bool SaysDirectColour(const std::vector<std::string>& environment) {
  for (const std::string& entry : environment) {
    if (entry == "COLORTERM=truecolor" || entry == "COLORTERM=24bit") return true;
  }
  return false;
}

ChafaTermInfo* DetectTermInfo(const std::vector<std::string>& environment) {
  std::vector<gchar*> envp;
  for (const std::string& entry : environment) envp.push_back(const_cast<gchar*>(entry.c_str()));
  envp.push_back(nullptr);
  ChafaTermDb* db = chafa_term_db_get_default();
  ChafaTermInfo* info = chafa_term_db_detect(db, envp.data());
  if (SaysDirectColour(environment) &&
      !chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FGBG_DIRECT)) {
    // Only the colour sequences: the fallback also claims image protocols
    // the terminal may not have.
    ChafaTermInfo* fallback = chafa_term_db_get_fallback_info(db);
    for (const ChafaTermSeq seq :
         {CHAFA_TERM_SEQ_SET_COLOR_FG_DIRECT, CHAFA_TERM_SEQ_SET_COLOR_BG_DIRECT,
          CHAFA_TERM_SEQ_SET_COLOR_FGBG_DIRECT}) {
      chafa_term_info_set_seq(info, seq, chafa_term_info_get_seq(fallback, seq), nullptr);
    }
    chafa_term_info_unref(fallback);
  }
  return info;
}

TerminalAbilities AbilitiesOf(const ChafaTermInfo* info) {
  TerminalAbilities abilities;
  abilities.sixel = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS);
  abilities.kitty = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1);
  abilities.iterm2 = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_ITERM2_IMAGE);
  abilities.direct_colour = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FGBG_DIRECT);
  abilities.colours_256 = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FGBG_256);
  return abilities;
}

// The 240 colours above the first sixteen have fixed values in every
// terminal, while the sixteen are whatever the user's theme made them.
ChafaCanvasMode SymbolCanvasMode(PictureMode mode, const TerminalAbilities& abilities) {
  if (mode == PictureMode::kBlocksTrueColour) return CHAFA_CANVAS_MODE_TRUECOLOR;
  if (mode == PictureMode::kBlocks256) return CHAFA_CANVAS_MODE_INDEXED_240;
  if (mode == PictureMode::kBlocks16) return CHAFA_CANVAS_MODE_INDEXED_16;
  // Caption text beside an image protocol: the best colours the text has.
  if (abilities.direct_colour) return CHAFA_CANVAS_MODE_TRUECOLOR;
  return abilities.colours_256 ? CHAFA_CANVAS_MODE_INDEXED_240 : CHAFA_CANVAS_MODE_INDEXED_16;
}

ChafaPixelMode PixelModeOf(PictureMode mode) {
  switch (mode) {
    case PictureMode::kSixel:
      return CHAFA_PIXEL_MODE_SIXELS;
    case PictureMode::kKitty:
      return CHAFA_PIXEL_MODE_KITTY;
    case PictureMode::kIterm2:
      return CHAFA_PIXEL_MODE_ITERM2;
    default:
      return CHAFA_PIXEL_MODE_SYMBOLS;
  }
}

std::string MoveTo(int row, int column) {
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

gint PackedRgb(Rgb8 c) {
  return (gint{c.red} << 16) | (gint{c.green} << 8) | gint{c.blue};
}

// Each line of symbols goes to its own place, so that nothing scrolls and
// the picture can stand anywhere on the screen.
void AppendLines(std::string_view printed, int top, int left, std::string& out) {
  int row = top;
  while (!printed.empty()) {
    const std::size_t end = printed.find('\n');
    out += MoveTo(row++, left);
    out.append(printed.substr(0, end));
    if (end == std::string_view::npos) break;
    printed.remove_prefix(end + 1);
  }
}

}  // namespace

struct TerminalPicture::Chafa {
  ChafaTermInfo* term_info = nullptr;
  TerminalAbilities abilities;
  ChafaSymbolMap* symbols = nullptr;
  ChafaCanvas* picture = nullptr;
  ChafaCanvas* captions = nullptr;

  void DropCanvases() {
    if (picture != nullptr) chafa_canvas_unref(picture);
    if (captions != nullptr) chafa_canvas_unref(captions);
    picture = captions = nullptr;
  }

  ChafaCanvas* NewCanvas(int columns, int rows, ChafaCanvasMode canvas_mode,
                         ChafaPixelMode pixel_mode, const PictureLayout& layout) const {
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, columns, rows);
    chafa_canvas_config_set_canvas_mode(config, canvas_mode);
    chafa_canvas_config_set_pixel_mode(config, pixel_mode);
    chafa_canvas_config_set_cell_geometry(config, layout.cell_width_px, layout.cell_height_px);
    chafa_canvas_config_set_symbol_map(config, symbols);
    // The picture has its own noise; more would only blur it.
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    chafa_canvas_config_set_optimizations(config, CHAFA_OPTIMIZATION_REUSE_ATTRIBUTES);
    ChafaCanvas* canvas = chafa_canvas_new(config);
    chafa_canvas_config_unref(config);
    return canvas;
  }

  std::string Print(ChafaCanvas* canvas) const {
    GString* printed = chafa_canvas_print(canvas, term_info);
    std::string bytes(printed->str, printed->len);
    g_string_free(printed, TRUE);
    return bytes;
  }
};

TerminalAbilities DetectTerminalAbilities(const std::vector<std::string>& environment) {
  ChafaTermInfo* info = DetectTermInfo(environment);
  const TerminalAbilities abilities = AbilitiesOf(info);
  chafa_term_info_unref(info);
  return abilities;
}

TerminalPicture::TerminalPicture(const std::vector<std::string>& environment, PictureMode mode)
    : mode_(mode),
      console_palette_(mode == PictureMode::kBlocks16 && IsLinuxConsole(environment)),
      chafa_(std::make_unique<Chafa>()) {
  chafa_->term_info = DetectTermInfo(environment);
  chafa_->abilities = AbilitiesOf(chafa_->term_info);
  chafa_->symbols = chafa_symbol_map_new();
  // Block elements and the blank are in every terminal font; they halve
  // and quarter a cell, which doubles the picture's resolution.
  chafa_symbol_map_add_by_tags(
      chafa_->symbols,
      static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SPACE));
  if (mode_ == PictureMode::kBlocksTrueColour) {
    blocks_ = std::make_unique<BlockPicture>(BlockPicture::Colours::kDirect);
  } else if (mode_ == PictureMode::kBlocks256) {
    blocks_ = std::make_unique<BlockPicture>(BlockPicture::Colours::kIndexed240);
  } else if (console_palette_) {
    // Chafa's sixteen colours are the usual ones, not the console's slots.
    blocks_ = std::make_unique<BlockPicture>(BlockPicture::Colours::kConsoleSlots);
  }
}

TerminalPicture::~TerminalPicture() {
  chafa_->DropCanvases();
  chafa_symbol_map_unref(chafa_->symbols);
  chafa_term_info_unref(chafa_->term_info);
}

void TerminalPicture::PrepareCanvases(const PictureLayout& layout) {
  chafa_->DropCanvases();
  caption_columns_ = caption_rows_ = 0;
  if (blocks_) {
    blocks_->Forget();
    return;
  }
  const ChafaCanvasMode symbol_mode = SymbolCanvasMode(mode_, chafa_->abilities);
  chafa_->picture = chafa_->NewCanvas(
      layout.columns, layout.rows, ShowsPixels(mode_) ? CHAFA_CANVAS_MODE_TRUECOLOR : symbol_mode,
      PixelModeOf(mode_), layout);
}

void TerminalPicture::FillPixels(const ScreenState& screen, int first_row, int rows) {
  const std::array<Rgb8, 16> shown = ShownPalette(screen);
  rgb_.resize(static_cast<std::size_t>(kScreenWidth) * rows * kBytesPerPixel);
  auto pixel = screen.surface.begin() + static_cast<std::ptrdiff_t>(first_row) * kScreenWidth;
  for (std::size_t at = 0; at < rgb_.size(); at += kBytesPerPixel, ++pixel) {
    const Rgb8 colour = shown[*pixel & 0x0F];
    rgb_[at] = colour.red;
    rgb_[at + 1] = colour.green;
    rgb_[at + 2] = colour.blue;
  }
}

std::string TerminalPicture::Render(const ScreenState& screen, const TerminalSize& size,
                                    const Part& part) {
  // The captions wrapped to the terminal's width decide how many rows they
  // take under the picture.
  const std::vector<std::u32string> lines = WrapCaptions(screen, size.columns);
  const PictureLayout layout = LayOutPicture(mode_, size, static_cast<int>(lines.size()));
  std::string out;
  if (console_palette_) {
    const std::array<Rgb8, 16> shown = ShownPalette(screen);
    if (palette_set_ != shown) {
      out += ConsolePaletteSequence(shown);
      palette_set_ = shown;
    }
  }
  if (!last_layout_ || *last_layout_ != layout) {
    if (!layout.too_small) PrepareCanvases(layout);
    out += "\x1b[0m\x1b[2J";
    last_layout_ = layout;
  }
  if (layout.too_small) {
    // The terminal wraps the line where it is narrower still.
    out += MoveTo(0, 0) + TooSmallLine(size);
    return out;
  }
  if (blocks_ && part) {
    blocks_->Render(screen, layout, out, [&part](std::string& bytes) {
      if (bytes.size() < kPartBytes) return;
      part(std::move(bytes));
      bytes.clear();
    });
  } else if (blocks_) {
    blocks_->Render(screen, layout, out);
  } else {
    FillPixels(screen, 0, layout.surface_rows);
    AppendPicture(layout, out);
  }
  if (layout.caption_text && !lines.empty()) AppendCaptions(screen, layout, size, lines, out);
  out += "\x1b[0m";
  return out;
}

void TerminalPicture::AppendPicture(const PictureLayout& layout, std::string& out) {
  chafa_canvas_draw_all_pixels(chafa_->picture, CHAFA_PIXEL_RGB8, rgb_.data(), kScreenWidth,
                               layout.surface_rows, kScreenWidth * kBytesPerPixel);
  const std::string printed = chafa_->Print(chafa_->picture);
  if (!ShowsPixels(mode_)) {
    AppendLines(printed, layout.top, layout.left, out);
    return;
  }
  // Each kitty picture is a new image in the terminal's store; the one
  // before is taken off the screen first so that they do not pile up.
  if (mode_ == PictureMode::kKitty) out += "\x1b_Ga=d\x1b\\";
  out += MoveTo(layout.top, layout.left);
  out += printed;
}

void TerminalPicture::AppendCaptions(const ScreenState& screen, const PictureLayout& layout,
                                     const TerminalSize& size,
                                     const std::vector<std::u32string>& lines, std::string& out) {
  const CaptionBox box = LayOutCaptionBox(layout, size, lines);
  const int left = box.left;
  const int columns = box.columns;
  const int box_columns = box.box_columns;
  const int rows = static_cast<int>(lines.size());
  // The glyphs' colours (15 on 0) in the box, and beside it the colour the
  // screen has at the bottom right of the caption band.
  const std::array<Rgb8, 16> shown = ShownPalette(screen);
  // The canvas starts with the box.
  const auto character_at = [&](int row, int column) {
    return box.CharacterAt(lines, row, column);
  };
  if (mode_ == PictureMode::kBlocksTrueColour || console_palette_) {
    // In 24-bit colour or the console's slots the text is written as it
    // stands, without the threads chafa starts for a canvas.
    std::vector<BlockPicture::TextCell> cells(static_cast<std::size_t>(columns));
    for (int row = 0; row < rows; ++row) {
      for (int column = 0; column < columns; ++column) {
        cells[static_cast<std::size_t>(column)] = {
            character_at(row, column), shown[kTextColour],
            shown[column < box_columns ? kGlyphBackgroundColour : screen.surface.back() & 0x0F]};
      }
      const int at_row = layout.top + layout.rows + row;
      if (console_palette_) {
        BlockPicture::AppendSlotText(at_row, left, cells, shown, out);
      } else {
        BlockPicture::AppendText(at_row, left, cells, out);
      }
    }
    return;
  }
  if (chafa_->captions == nullptr || caption_columns_ != columns || caption_rows_ != rows) {
    if (chafa_->captions != nullptr) chafa_canvas_unref(chafa_->captions);
    chafa_->captions = chafa_->NewCanvas(columns, rows, SymbolCanvasMode(mode_, chafa_->abilities),
                                         CHAFA_PIXEL_MODE_SYMBOLS, layout);
    caption_columns_ = columns;
    caption_rows_ = rows;
  }
  const gint ink = PackedRgb(shown[kTextColour]);
  const gint paper = PackedRgb(shown[kGlyphBackgroundColour]);
  const gint beside = PackedRgb(shown[screen.surface.back() & 0x0F]);
  // Every cell is set below, but chafa prints only a canvas that has been
  // drawn: one pixel of the paper does.
  const std::uint8_t paper_pixel[kBytesPerPixel] = {shown[kGlyphBackgroundColour].red,
                                                    shown[kGlyphBackgroundColour].green,
                                                    shown[kGlyphBackgroundColour].blue};
  chafa_canvas_draw_all_pixels(chafa_->captions, CHAFA_PIXEL_RGB8, paper_pixel, 1, 1,
                               kBytesPerPixel);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      chafa_canvas_set_char_at(chafa_->captions, column, row, character_at(row, column));
      chafa_canvas_set_colors_at(chafa_->captions, column, row, ink,
                                 column < box_columns ? paper : beside);
    }
  }
  AppendLines(chafa_->Print(chafa_->captions), layout.top + layout.rows, left, out);
}

}  // namespace ripple
