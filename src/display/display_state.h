#pragma once

#include <array>
#include <cstdint>

#include "services/key_string.h"

namespace ripple {

// The scene constants, fixed once by SetUpScene.
struct SceneConstants {
  double pi = 0.0;
  double wavelength = 0.0;
  std::int16_t frame_count = 0;
  std::int16_t field_right = 0;
  std::int16_t field_bottom = 0;
  std::int16_t source_x = 0;
  std::int16_t source_y = 0;
  std::int16_t trace_baseline = 0;
  std::int16_t grey_top = 0;
  std::int16_t grey_step = 0;
};

// The wave at the pixel being drawn; each value is stored in its own
// format before the next statement reads it.
struct FieldSample {
  double r = 0.0;
  double t = 0.0;
  std::int16_t n = 0;
  double frac = 0.0;
  double x = 0.0;  // 2t, used only near the source
  double amplitude = 0.0;
  double w = 0.0;
  double field_sin = 0.0;
  double field_cos = 0.0;
  friend bool operator==(const FieldSample&, const FieldSample&) = default;
};

struct ShadeValues {
  float s = 0.0f;
  float shade_level = 0.0f;
  std::array<float, 4> candidates{};
  std::int16_t colour = 0;
};

struct TraceValues {
  float m = 0.0f;
  std::int16_t v = 0;
  std::int16_t previous_v = 0;  // survives between columns and images
};

// Every value of the wave display, owned by the one machine.
struct DisplayState {
  std::int16_t frame_index = 0;
  ByteString last_key;
  SceneConstants scene;
  double frame_phase = 0.0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  double dx = 0.0;
  double dx2 = 0.0;
  FieldSample field;
  ShadeValues shade;
  TraceValues trace;
};

}  // namespace ripple
