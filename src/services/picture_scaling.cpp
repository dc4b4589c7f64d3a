#include "services/picture_scaling.h"

#include <algorithm>
#include <cstring>

#include "services/screen.h"

namespace ripple {

namespace {

// p * (256 - weight) + q * weight, rounded, in 256ths, for each byte on its
// own: two bytes at a time, each in a 16-bit lane that cannot carry into
// the next (255 * 256 + 128 < 65536).
std::uint32_t Blend(std::uint32_t p, std::uint32_t q, std::uint32_t weight) {
  const std::uint32_t keep = 256 - weight;
  const std::uint32_t even =
      (((p & 0x00FF00FFu) * keep + (q & 0x00FF00FFu) * weight + 0x00800080u) >> 8) & 0x00FF00FFu;
  const std::uint32_t odd =
      (((p >> 8) & 0x00FF00FFu) * keep + ((q >> 8) & 0x00FF00FFu) * weight + 0x00800080u) &
      0xFF00FF00u;
  return even | odd;
}

}  // namespace

std::vector<ScaleTap> SharpScaleTaps(int picture_px, int screen_px, int enlargement) {
  std::vector<ScaleTap> taps(static_cast<std::size_t>(std::max(screen_px, 0)));
  const std::int64_t repeated = std::int64_t{picture_px} * enlargement;
  const std::int64_t twice_screen = 2 * std::int64_t{screen_px};
  for (int x = 0; x < screen_px; ++x) {
    // The centre of screen pixel x, in repeated pixels whose centres are
    // at whole numbers: (x + 1/2) * repeated / screen - 1/2, kept as a
    // fraction over twice the screen's size so that nothing is rounded
    // but the weight.
    const std::int64_t at = std::max<std::int64_t>((2 * x + 1) * repeated - screen_px, 0);
    std::int64_t below = at / twice_screen;
    std::int64_t weight = ((at % twice_screen) * 256 + screen_px) / twice_screen;
    if (weight == 256) {
      ++below;
      weight = 0;
    }
    ScaleTap& tap = taps[static_cast<std::size_t>(x)];
    tap.first = static_cast<std::uint16_t>(std::min(below, repeated - 1) / enlargement);
    tap.second = static_cast<std::uint16_t>(std::min(below + 1, repeated - 1) / enlargement);
    // Two repeated pixels of one picture pixel need no blend.
    if (tap.first == tap.second || weight == 0) {
      tap.second = tap.first;
      weight = 0;
    }
    tap.weight = static_cast<std::uint16_t>(weight);
  }
  return taps;
}

PictureArea ChangedArea(const std::uint8_t* before, const std::uint8_t* after) {
  PictureArea area{kScreenWidth, kScreenHeight, 0, 0};
  for (int y = 0; y < kScreenHeight; ++y) {
    const std::uint8_t* was = before + static_cast<std::ptrdiff_t>(y) * kScreenWidth;
    const std::uint8_t* now = after + static_cast<std::ptrdiff_t>(y) * kScreenWidth;
    if (std::memcmp(was, now, kScreenWidth) == 0) continue;
    int left = 0;
    while (was[left] == now[left]) ++left;
    int right = kScreenWidth;
    while (was[right - 1] == now[right - 1]) --right;
    area.left = std::min(area.left, left);
    area.right = std::max(area.right, right);
    area.top = std::min(area.top, y);
    area.bottom = y + 1;
  }
  return area.Empty() ? PictureArea{} : area;
}

void ScaledPicture::Place(const PictureRect& place) {
  place_ = place;
  const int enlargement = SharpEnlargement(place);
  across_ = SharpScaleTaps(kScreenWidth, place.width, enlargement);
  down_ = SharpScaleTaps(kScreenHeight, place.height, enlargement);
  for (auto& row : rows_) row.assign(across_.size(), 0);
  runs_.clear();
  for (const ScaleTap& tap : across_) {
    const bool same_pixel = !runs_.empty() && runs_.back().source == tap.first;
    if (tap.weight == 0 && same_pixel && runs_.back().weight == 0) {
      ++runs_.back().length;
    } else if (tap.weight != 0 && same_pixel && runs_.back().weight == 0) {
      runs_.back().weight = tap.weight;
    } else {
      runs_.push_back(Run{tap.first, static_cast<std::uint16_t>(tap.weight == 0), tap.weight});
    }
    // A reduced picture skips pixels between the two it blends.
    if (tap.weight != 0 && tap.second != tap.first + 1) {
      runs_.clear();
      break;
    }
  }
}

PictureRect ScaledPicture::Draw(const std::uint8_t* indices,
                                const std::array<std::uint32_t, 16>& colours,
                                const PictureArea& area, std::uint32_t* pixels,
                                std::ptrdiff_t pitch_px) {
  const PictureArea clipped{std::max(area.left, 0), std::max(area.top, 0),
                            std::min(area.right, kScreenWidth),
                            std::min(area.bottom, kScreenHeight)};
  if (clipped.Empty()) return {};
  // The taps go forward along each side, so the screen pixels that read
  // any pixel of the area are one run: from the first whose second pixel
  // is in it to the first whose first pixel is past it.
  const auto reads_from = [](const std::vector<ScaleTap>& taps, int begin, int end) {
    const auto from = std::lower_bound(taps.begin(), taps.end(), begin,
                                       [](const ScaleTap& tap, int v) { return tap.second < v; });
    const auto to = std::lower_bound(from, taps.end(), end,
                                     [](const ScaleTap& tap, int v) { return tap.first < v; });
    return std::pair{static_cast<int>(from - taps.begin()), static_cast<int>(to - taps.begin())};
  };
  const auto [x0, x1] = reads_from(across_, clipped.left, clipped.right);
  const auto [y0, y1] = reads_from(down_, clipped.top, clipped.bottom);
  if (x0 >= x1 || y0 >= y1) return {};
  indices_ = indices;
  colours_ = &colours;
  x0_ = x0;
  x1_ = x1;
  row_of_ = {-1, -1};
  const auto width = static_cast<std::size_t>(x1 - x0);
  for (int y = y0; y < y1; ++y) {
    const ScaleTap& tap = down_[static_cast<std::size_t>(y)];
    std::uint32_t* out =
        pixels + static_cast<std::ptrdiff_t>(place_.y + y) * pitch_px + place_.x + x0;
    const std::uint32_t* upper = Row(tap.first, tap.second);
    if (tap.weight == 0) {
      std::memcpy(out, upper, width * sizeof(std::uint32_t));
      continue;
    }
    const std::uint32_t* lower = Row(tap.second, tap.first);
    for (std::size_t x = 0; x < width; ++x) out[x] = Blend(upper[x], lower[x], tap.weight);
  }
  return PictureRect{place_.x + x0, place_.y + y0, x1 - x0, y1 - y0};
}

const std::uint32_t* ScaledPicture::Row(int row, int keep) {
  for (std::size_t k = 0; k < rows_.size(); ++k) {
    if (row_of_[k] == row) return rows_[k].data();
  }
  const std::size_t slot = row_of_[0] == keep ? 1 : 0;
  const std::uint8_t* source = indices_ + static_cast<std::ptrdiff_t>(row) * kScreenWidth;
  std::uint32_t* out = rows_[slot].data();
  if (place_.width == kScreenWidth) {
    InOrder(source, out);
  } else if (!runs_.empty() && x0_ == 0 && x1_ == place_.width) {
    ByRuns(source, out);
  } else {
    ByTaps(source, out);
  }
  row_of_[slot] = row;
  return out;
}

void ScaledPicture::InOrder(const std::uint8_t* source, std::uint32_t* out) const {
  // Across at its own size: one pixel each, in a loop the compiler can do
  // several at a time.
  // The stores could alias the members, so the loop keeps its own copies.
  const std::array<std::uint32_t, 16> colours = *colours_;
  const int begin = x0_;
  const int end = x1_;
  for (int x = begin; x < end; ++x) out[x - begin] = colours[source[x] & 0x0F];
}

void ScaledPicture::ByRuns(const std::uint8_t* source, std::uint32_t* out) const {
  // A whole row: each picture pixel's colour looked up once.
  const std::array<std::uint32_t, 16> colours = *colours_;
  for (const Run& run : runs_) {
    const std::uint32_t colour = colours[source[run.source] & 0x0F];
    out = std::fill_n(out, run.length, colour);
    if (run.weight != 0) *out++ = Blend(colour, colours[source[run.source + 1] & 0x0F], run.weight);
  }
}

void ScaledPicture::ByTaps(const std::uint8_t* source, std::uint32_t* out) const {
  const std::array<std::uint32_t, 16> colours = *colours_;
  const ScaleTap* taps = across_.data();
  const int begin = x0_;
  const int end = x1_;
  for (int x = begin; x < end; ++x) {
    const ScaleTap& tap = taps[x];
    std::uint32_t colour = colours[source[tap.first] & 0x0F];
    if (tap.weight != 0) colour = Blend(colour, colours[source[tap.second] & 0x0F], tap.weight);
    out[x - begin] = colour;
  }
}

}  // namespace ripple
