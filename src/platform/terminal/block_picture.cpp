#include "platform/terminal/block_picture.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace ripple {

namespace {

constexpr int kSamples = 8;  // per cell, across and down
constexpr int kCellSamples = kSamples * kSamples;
constexpr int kWeightOne = 16;  // the weights of a sample between two pixels

// Sums of the channels of a set of samples: red alone for a grey picture
// (the program's own grey ramp), red, green and blue otherwise. They are
// not cleared when made, as a cell makes hundreds of them.
template <int kChannels>
struct Sum {
  std::int64_t channel[kChannels];
  static Sum Zero() {
    Sum zero;
    for (std::int64_t& c : zero.channel) c = 0;
    return zero;
  }
  Sum& operator+=(const Sum& other) {
    for (int k = 0; k < kChannels; ++k) channel[k] += other.channel[k];
    return *this;
  }
  friend Sum operator+(Sum a, const Sum& b) { return a += b; }
  friend Sum operator-(Sum a, const Sum& b) {
    for (int k = 0; k < kChannels; ++k) a.channel[k] -= b.channel[k];
    return a;
  }
  std::int64_t Squared() const {
    std::int64_t squared = 0;
    for (int k = 0; k < kChannels; ++k) squared += channel[k] * channel[k];
    return squared;
  }
  // The mean of `count` samples, each in 256ths.
  Rgb8 Mean(int count) const {
    const std::int64_t whole = std::int64_t{count} * kWeightOne * kWeightOne;
    const auto mean = [whole](std::int64_t total) {
      return static_cast<std::uint8_t>((total + whole / 2) / whole);
    };
    if constexpr (kChannels == 1) {
      const std::uint8_t grey = mean(channel[0]);
      return Rgb8{grey, grey, grey};
    } else {
      return Rgb8{mean(channel[0]), mean(channel[1]), mean(channel[2])};
    }
  }
};

// A shown colour, red, green and blue.
using Channels = std::array<int, 3>;

// The symbols of the shapes, and of their complements where the block
// elements have one (the symbol drawn in the other part's colour).
struct Shape {
  char32_t symbol;
  char32_t complement;  // 0 where there is none
};
constexpr Shape kShapes[BlockPicture::kShapeCount] = {
    {U' ', 0},
    // A lower eighth to seven eighths: ▁▂▃▄▅▆▇ (▄ is ▀ turned over, ▇ is ▔).
    {U'\u2581', 0},
    {U'\u2582', 0},
    {U'\u2583', 0},
    {U'\u2584', U'\u2580'},
    {U'\u2585', 0},
    {U'\u2586', 0},
    {U'\u2587', U'\u2594'},
    // A left eighth to seven eighths: ▏▎▍▌▋▊▉ (▌ is ▐ turned over, ▉ is ▕).
    {U'\u258F', 0},
    {U'\u258E', 0},
    {U'\u258D', 0},
    {U'\u258C', U'\u2590'},
    {U'\u258B', 0},
    {U'\u258A', 0},
    {U'\u2589', U'\u2595'},
    // The quadrants ▘▝▖▗, and two opposite ones ▚ (▞ in the other colours).
    {U'\u2598', 0},
    {U'\u259D', 0},
    {U'\u2596', 0},
    {U'\u2597', 0},
    {U'\u259A', U'\u259E'}};

constexpr int kSolid = 0;
constexpr int kFirstLower = 1;
constexpr int kFirstLeft = 8;
constexpr int kUpperLeft = 15;
constexpr int kDiagonal = 19;

void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// A colour channel, or a row or column of the terminal, which a screen of
// small cells can take past 999.
void AppendNumber(int value, std::string& out) {
  char digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (count > 0) out += digits[--count];
}

void AppendColour(const char* which, Rgb8 colour, std::string& out) {
  out += which;
  AppendNumber(colour.red, out);
  out += ';';
  AppendNumber(colour.green, out);
  out += ';';
  AppendNumber(colour.blue, out);
}

// The six levels of each channel in the 256-colour palette's cube
// (indices 16 to 231) and its 24 greys 8, 18, .. 238 (232 to 255).
constexpr int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

int NearestCubeLevel(int value) {
  int best = 0;
  for (int k = 1; k < 6; ++k) {
    if (std::abs(kCubeLevels[k] - value) < std::abs(kCubeLevels[best] - value)) best = k;
  }
  return best;
}

int Distance(Rgb8 a, Rgb8 b) {
  const int red = a.red - b.red, green = a.green - b.green, blue = a.blue - b.blue;
  return red * red + green * green + blue * blue;
}

// The nearest of the 240 colours: the cube's is found channel by channel,
// the nearest grey is the one nearest the channels' mean, and the closer of
// the two is the nearest of all.
Rgb8 Nearest240(Rgb8 colour) {
  const auto level = [](int value) {
    return static_cast<std::uint8_t>(kCubeLevels[NearestCubeLevel(value)]);
  };
  const Rgb8 cube{level(colour.red), level(colour.green), level(colour.blue)};
  const int mean = (colour.red + colour.green + colour.blue + 1) / 3;
  const int step = std::clamp((mean - 8 + 5) / 10, 0, 23);
  const auto grey_value = static_cast<std::uint8_t>(8 + 10 * step);
  const Rgb8 grey{grey_value, grey_value, grey_value};
  return Distance(grey, colour) < Distance(cube, colour) ? grey : cube;
}

// The palette index of one of the 240 colours.
int Index240(Rgb8 colour) {
  if (colour.red == colour.green && colour.green == colour.blue && colour.red >= 8 &&
      colour.red <= 238 && (colour.red - 8) % 10 == 0) {
    return 232 + (colour.red - 8) / 10;
  }
  return 16 + 36 * NearestCubeLevel(colour.red) + 6 * NearestCubeLevel(colour.green) +
         NearestCubeLevel(colour.blue);
}

void AppendIndexed(const char* which, Rgb8 colour, std::string& out) {
  out += which;
  AppendNumber(Index240(colour), out);
}

// The console's background is one of its first eight slots: the bright
// ones (SGR 100 to 107) show as the first eight there.
constexpr int kBackgroundSlots = 8;

// The slot of the nearest of the first `count` colours of `slots`.
int NearestSlot(Rgb8 colour, const std::array<Rgb8, 16>& slots, int count = 16) {
  int best = 0;
  for (int k = 1; k < count; ++k) {
    if (Distance(slots[static_cast<std::size_t>(k)], colour) <
        Distance(slots[static_cast<std::size_t>(best)], colour)) {
      best = k;
    }
  }
  return best;
}

// The console's bright foregrounds are its bold, which a plain 30 to 37
// leaves on: the intensity is spelt out with each.
void AppendSlotInk(int slot, std::string& out) {
  out += slot < kBackgroundSlots ? "22;3" : "1;3";
  out += static_cast<char>('0' + slot % kBackgroundSlots);
}

void AppendSlotPaper(int slot, std::string& out) {
  out += '4';
  out += static_cast<char>('0' + slot);
}

void AppendMoveTo(int row, int column, std::string& out) {
  out += "\x1b[";
  AppendNumber(row + 1, out);
  out += ';';
  AppendNumber(column + 1, out);
  out += 'H';
}

// Unchanged cells between two changed ones on a row are written again when
// that takes fewer bytes than moving the cursor past them.
constexpr int kShortestSkip = 4;

// The shape and the two colours that keep a cell closest to its 8x8
// samples; sample i of the cell's row j in channel k is
// samples[j * row_stride + k * channel_stride + i]. `mean` turns a part's
// sums into the colour it takes.
template <int kChannels, typename Mean>
BlockPicture::Cell FitCell(const std::uint16_t* samples, std::size_t row_stride,
                           std::size_t channel_stride, const Mean& mean) {
  using Sums = Sum<kChannels>;
  // The sums of each sample row's first k samples, k = 1..8 (0 is never
  // read).
  Sums prefix[kSamples][kSamples + 1];
  for (int j = 0; j < kSamples; ++j) {
    const std::uint16_t* row = samples + row_stride * static_cast<std::size_t>(j);
    Sums running = Sums::Zero();
    for (int i = 0; i < kSamples; ++i) {
      for (int k = 0; k < kChannels; ++k) {
        running.channel[k] += row[channel_stride * static_cast<std::size_t>(k) + i];
      }
      prefix[j][i + 1] = running;
    }
  }
  Sums parts[BlockPicture::kShapeCount];
  int counts[BlockPicture::kShapeCount] = {};
  Sums total = Sums::Zero();
  for (int j = 0; j < kSamples; ++j) total += prefix[j][kSamples];
  for (int k = 1; k < kSamples; ++k) {
    Sums lower = Sums::Zero(), left = Sums::Zero();
    for (int j = kSamples - k; j < kSamples; ++j) lower += prefix[j][kSamples];
    for (int j = 0; j < kSamples; ++j) left += prefix[j][k];
    parts[kFirstLower + k - 1] = lower;
    parts[kFirstLeft + k - 1] = left;
    counts[kFirstLower + k - 1] = counts[kFirstLeft + k - 1] = k * kSamples;
  }
  Sums upper_left = Sums::Zero(), upper = Sums::Zero();
  Sums lower_left = Sums::Zero(), lower = Sums::Zero();
  for (int j = 0; j < kSamples / 2; ++j) {
    upper_left += prefix[j][kSamples / 2];
    upper += prefix[j][kSamples];
  }
  for (int j = kSamples / 2; j < kSamples; ++j) {
    lower_left += prefix[j][kSamples / 2];
    lower += prefix[j][kSamples];
  }
  parts[kUpperLeft] = upper_left;
  parts[kUpperLeft + 1] = upper - upper_left;
  parts[kUpperLeft + 2] = lower_left;
  parts[kUpperLeft + 3] = lower - lower_left;
  parts[kDiagonal] = upper_left + (lower - lower_left);
  for (int q = kUpperLeft; q < kDiagonal; ++q) counts[q] = kCellSamples / 4;
  counts[kDiagonal] = kCellSamples / 2;
  // The least squared error is the greatest sum of each part's squared
  // total over its count; fractions compared crosswise, exactly, so a
  // flat cell stays one colour.
  int best = kSolid;
  std::int64_t best_numerator = total.Squared();
  std::int64_t best_denominator = kCellSamples;
  for (int shape = 1; shape <= kDiagonal; ++shape) {
    const std::int64_t in = counts[shape];
    const std::int64_t out_count = kCellSamples - in;
    const Sums rest = total - parts[shape];
    const std::int64_t numerator = parts[shape].Squared() * out_count + rest.Squared() * in;
    const std::int64_t denominator = in * out_count;
    if (numerator * best_denominator > best_numerator * denominator) {
      best = shape;
      best_numerator = numerator;
      best_denominator = denominator;
    }
  }
  BlockPicture::Cell cell;
  cell.shape = static_cast<std::uint8_t>(best);
  if (best == kSolid) {
    cell.rest = cell.part = mean(total.Mean(kCellSamples));
  } else {
    cell.part = mean(parts[best].Mean(counts[best]));
    cell.rest = mean((total - parts[best]).Mean(kCellSamples - counts[best]));
  }
  return cell;
}

}  // namespace

void BlockPicture::Render(const ScreenState& screen, const PictureLayout& layout, std::string& out,
                          const std::function<void(std::string&)>& row_done) {
  Prepare(screen, layout);
  const bool whole = previous_.size() != cells_.size();
  // A band of cells whose surface rows and colours are those of the last
  // picture keeps its cells: below the field most of a picture does.
  const std::size_t read_bytes = static_cast<std::size_t>(surface_rows_) * kScreenWidth;
  const bool may_keep =
      !whole && previous_palette_ == slots_ && previous_surface_.size() == read_bytes;
  Pen pen;
  for (int row = 0; row < rows_; ++row) {
    const std::size_t first_read =
        static_cast<std::size_t>(sample_y_[static_cast<std::size_t>(row * kSamples)].first) *
        kScreenWidth;
    const std::size_t end_read =
        static_cast<std::size_t>(
            sample_y_[static_cast<std::size_t>(row * kSamples + kSamples - 1)].second + 1) *
        kScreenWidth;
    const bool kept =
        may_keep && std::memcmp(screen.surface.data() + first_read,
                                previous_surface_.data() + first_read, end_read - first_read) == 0;
    if (!kept) SampleRow(screen, row);
    AppendRow(layout, row, whole, pen, out);
    if (row_done) row_done(out);
  }
  previous_ = cells_;
  previous_surface_.assign(screen.surface.begin(),
                           screen.surface.begin() + static_cast<std::ptrdiff_t>(read_bytes));
  previous_palette_ = slots_;
}

void BlockPicture::Prepare(const ScreenState& screen, const PictureLayout& layout) {
  // A picture of another size or at another place is drawn whole.
  if (layout.top != top_ || layout.left != left_) previous_.clear();
  top_ = layout.top;
  left_ = layout.left;
  if (layout.columns != columns_ || layout.rows != rows_ || layout.surface_rows != surface_rows_) {
    columns_ = layout.columns;
    rows_ = layout.rows;
    surface_rows_ = layout.surface_rows;
    previous_.clear();
    // Each sample is the screen at the centre of its eighth of the cell,
    // between the four pixels around it (bilinear, in sixteenths), so that
    // a cell narrower than eight pixels still reads every pixel it covers.
    const auto taps = [](int samples, int pixels, std::vector<Tap>& out) {
      out.resize(static_cast<std::size_t>(samples));
      for (int i = 0; i < samples; ++i) {
        // The centre, in sixteenths of a pixel from the first pixel's centre.
        const int at =
            std::max(0, ((2 * i + 1) * pixels * kWeightOne) / (2 * samples) - kWeightOne / 2);
        Tap& tap = out[static_cast<std::size_t>(i)];
        tap.first = std::min(at / kWeightOne, pixels - 1);
        tap.second = std::min(tap.first + 1, pixels - 1);
        tap.weight = at % kWeightOne;
      }
    };
    taps(columns_ * kSamples, kScreenWidth, sample_x_);
    taps(rows_ * kSamples, layout.surface_rows, sample_y_);
  }
  cells_.resize(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_));
  write_.resize(static_cast<std::size_t>(columns_));
  slots_ = ShownPalette(screen);
  // A grey picture (the program's own grey ramp) is worked out in one
  // channel and its colours copied to the other two.
  grey_ = std::all_of(slots_.begin(), slots_.end(),
                      [](Rgb8 c) { return c.red == c.green && c.green == c.blue; });
}

void BlockPicture::SampleRow(const ScreenState& screen, int row) {
  const std::array<Rgb8, 16>& palette = slots_;
  std::array<Channels, 16> shown;
  for (std::size_t k = 0; k < shown.size(); ++k) {
    shown[k] = Channels{palette[k].red, palette[k].green, palette[k].blue};
  }
  const bool grey = grey_;
  const Colours colours = colours_;
  const auto mean = [colours, &palette](Rgb8 colour) {
    if (colours == Colours::kIndexed240) return Nearest240(colour);
    if (colours == Colours::kConsoleSlots) {
      return palette[static_cast<std::size_t>(NearestSlot(colour, palette))];
    }
    return colour;
  };
  // Each sample blends two pixels across, then two of those down, and
  // the blend across depends only on the surface row and the sample's
  // column. So the rows a band of cells reads are read across once each,
  // at every sample column, and each sample row is then the blend of two
  // of those: the same integers as blending the four pixels of each
  // sample, in a fraction of the lookups.
  const int channels = grey ? 1 : 3;
  const std::size_t across = sample_x_.size();
  const std::size_t plane = across * static_cast<std::size_t>(channels);
  across_.resize(plane * 2 * kSamples);
  band_.resize(plane * kSamples);
  // The surface rows this band of cells reads, at most two a sample row.
  int read_rows[2 * kSamples];
  int read_count = 0;
  const auto read_across = [&](int surface_row) -> const std::uint16_t* {
    int slot = 0;
    while (slot < read_count && read_rows[slot] != surface_row) ++slot;
    std::uint16_t* line = across_.data() + plane * static_cast<std::size_t>(slot);
    if (slot < read_count) return line;
    read_rows[read_count++] = surface_row;
    const std::uint8_t* pixels = screen.surface.data() + surface_row * kScreenWidth;
    for (int k = 0; k < channels; ++k) {
      // The row's shown values in this channel first, then the blends.
      std::uint8_t values[kScreenWidth];
      for (int x = 0; x < kScreenWidth; ++x) {
        values[x] = static_cast<std::uint8_t>(shown[pixels[x] & 0x0F][k]);
      }
      std::uint16_t* blends = line + static_cast<std::size_t>(k) * across;
      for (std::size_t i = 0; i < across; ++i) {
        const Tap& x = sample_x_[i];
        blends[i] = static_cast<std::uint16_t>((kWeightOne - x.weight) * values[x.first] +
                                               x.weight * values[x.second]);
      }
    }
    return line;
  };
  for (int j = 0; j < kSamples; ++j) {
    const Tap& y = sample_y_[static_cast<std::size_t>(row * kSamples + j)];
    const std::uint16_t* upper = read_across(y.first);
    const std::uint16_t* lower = read_across(y.second);
    const int down = y.weight;
    const int up = kWeightOne - down;
    std::uint16_t* samples = band_.data() + plane * static_cast<std::size_t>(j);
    // At most 16 * 16 * 255, which a 16-bit sample holds.
    for (std::size_t i = 0; i < plane; ++i) {
      samples[i] = static_cast<std::uint16_t>(up * upper[i] + down * lower[i]);
    }
  }
  Cell* cells = cells_.data() + static_cast<std::size_t>(row) * columns_;
  for (int column = 0; column < columns_; ++column) {
    const std::uint16_t* samples = band_.data() + static_cast<std::size_t>(column) * kSamples;
    cells[column] =
        grey ? FitCell<1>(samples, plane, across, mean) : FitCell<3>(samples, plane, across, mean);
  }
}

void BlockPicture::AppendRow(const PictureLayout& layout, int row, bool whole, Pen& pen,
                             std::string& out) {
  bool& ink_known = pen.ink_known;
  bool& paper_known = pen.paper_known;
  Rgb8& foreground = pen.foreground;
  Rgb8& background = pen.background;
  std::vector<bool>& write = write_;
  const std::size_t first = static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_);
  int last_changed = -1;
  for (int column = 0; column < columns_; ++column) {
    const bool changed = whole || cells_[first + column] != previous_[first + column];
    write[static_cast<std::size_t>(column)] = changed;
    if (!changed) continue;
    if (last_changed >= 0 && column - last_changed - 1 < kShortestSkip) {
      for (int gap = last_changed + 1; gap < column; ++gap)
        write[static_cast<std::size_t>(gap)] = true;
    }
    last_changed = column;
  }
  int cursor = -1;  // the column the cursor stands at on this row, -1 elsewhere
  for (int column = 0; column < columns_; ++column) {
    if (!write[static_cast<std::size_t>(column)]) continue;
    if (cursor != column) AppendMoveTo(layout.top + row, layout.left + column, out);
    cursor = column + 1;
    const Cell& cell = cells_[first + column];
    char32_t symbol = kShapes[cell.shape].symbol;
    Rgb8 ink = cell.part;
    Rgb8 paper = cell.rest;
    bool uses_ink = cell.shape != kSolid;
    // The complement in swapped colours, where that keeps more of the
    // colours already set.
    const char32_t other = kShapes[cell.shape].complement;
    if (other != 0) {
      const int kept = (ink_known && ink == foreground) + (paper_known && paper == background);
      const int kept_other =
          (ink_known && paper == foreground) + (paper_known && ink == background);
      if (kept_other > kept) {
        symbol = other;
        std::swap(ink, paper);
      }
    }
    const bool slots = colours_ == Colours::kConsoleSlots;
    if (slots && NearestSlot(paper, slots_) >= kBackgroundSlots) {
      // A colour the console's background cannot take goes to the
      // foreground: a one-coloured cell as the full block, a split one
      // as the complement where there is one.
      if (!uses_ink) {
        symbol = U'\u2588';
        ink = paper;
        uses_ink = true;
        paper = paper_known ? background : slots_[0];
      } else if (other != 0 && NearestSlot(ink, slots_) < kBackgroundSlots) {
        symbol = symbol == other ? kShapes[cell.shape].symbol : other;
        std::swap(ink, paper);
      } else {
        paper = slots_[static_cast<std::size_t>(NearestSlot(paper, slots_, kBackgroundSlots))];
      }
    }
    const bool set_ink = uses_ink && !(ink_known && ink == foreground);
    const bool set_paper = !(paper_known && paper == background);
    if (slots && (set_ink || set_paper)) {
      out += "\x1b[";
      if (set_ink) AppendSlotInk(NearestSlot(ink, slots_), out);
      if (set_ink && set_paper) out += ';';
      if (set_paper) AppendSlotPaper(NearestSlot(paper, slots_), out);
      out += 'm';
    } else if (set_ink || set_paper) {
      out += "\x1b[";
      const auto colour = colours_ == Colours::kDirect ? AppendColour : AppendIndexed;
      const char* ink_prefix = colours_ == Colours::kDirect ? "38;2;" : "38;5;";
      const char* paper_prefix = colours_ == Colours::kDirect ? "48;2;" : "48;5;";
      if (set_ink) colour(ink_prefix, ink, out);
      if (set_ink && set_paper) out += ';';
      if (set_paper) colour(paper_prefix, paper, out);
      out += 'm';
    }
    if (uses_ink) {
      foreground = ink;
      ink_known = true;
    }
    background = paper;
    paper_known = true;
    AppendUtf8(symbol, out);
  }
}

void BlockPicture::AppendText(int row, int column, const std::vector<TextCell>& cells,
                              std::string& out) {
  AppendMoveTo(row, column, out);
  for (std::size_t at = 0; at < cells.size(); ++at) {
    const TextCell& cell = cells[at];
    const bool set_ink = at == 0 || cell.ink != cells[at - 1].ink;
    const bool set_paper = at == 0 || cell.paper != cells[at - 1].paper;
    if (set_ink || set_paper) {
      out += "\x1b[";
      if (set_ink) AppendColour("38;2;", cell.ink, out);
      if (set_ink && set_paper) out += ';';
      if (set_paper) AppendColour("48;2;", cell.paper, out);
      out += 'm';
    }
    AppendUtf8(cell.character, out);
  }
}

void BlockPicture::AppendSlotText(int row, int column, const std::vector<TextCell>& cells,
                                  const std::array<Rgb8, 16>& slots, std::string& out) {
  AppendMoveTo(row, column, out);
  int ink = -1, paper = -1;
  for (const TextCell& cell : cells) {
    const int next_ink = NearestSlot(cell.ink, slots);
    const int next_paper = NearestSlot(cell.paper, slots, kBackgroundSlots);
    const bool set_ink = next_ink != ink;
    const bool set_paper = next_paper != paper;
    if (set_ink || set_paper) {
      out += "\x1b[";
      if (set_ink) AppendSlotInk(next_ink, out);
      if (set_ink && set_paper) out += ';';
      if (set_paper) AppendSlotPaper(next_paper, out);
      out += 'm';
    }
    ink = next_ink;
    paper = next_paper;
    AppendUtf8(cell.character, out);
  }
}

}  // namespace ripple
