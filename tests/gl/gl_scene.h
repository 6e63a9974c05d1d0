// Scenes drawn straight onto the rig's back ends, as the render device's
// front would hand them over, and the comparison of the two back buffers.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "gl_rig.h"
#include "graphics/backend.h"
#include "graphics/quad_limits.h"

namespace tarn::gfx::gltest {

inline constexpr float kNear = 1.0f;
inline constexpr float kFar = 100000.0f;
inline constexpr float kDepth = 200.0f;  // where sprites at z 0 lie

// ---------------------------------------------------------------------------
// Drawing helpers: what the render device's front does before a back end
// sees a quad.

struct Colour {
  float r, g, b, a;
};

// The orthographic projection, row-vector convention: left 0, right w, top 0,
// bottom h, near 1, far 100000; flipped for targets of back ends that store
// target rows bottom-up; 'zoom' scales about the top-left corner.
inline void Ortho(Backend& b, int w, int h, bool forTarget, float zoom = 1.0f) {
  bool flip = forTarget && b.FlipsTargets();
  float m[16] = {};
  m[0] = 2.0f * zoom / static_cast<float>(w);
  m[5] = (flip ? 2.0f : -2.0f) * zoom / static_cast<float>(h);
  m[10] = 1.0f / (kFar - kNear);
  m[12] = -1.0f;
  m[13] = flip ? -1.0f : 1.0f;
  m[14] = kNear / (kNear - kFar);
  m[15] = 1.0f;
  b.SetProjection(m, w, h);
}

// Hands a quad to the back end as the render device does: dropped when
// outside the limits every back end shares, else with the half-pixel shift
// its convention asks for.
inline void Submit(Backend& b, Quad q, TextureHandle texture = 0, int addressMode = kAddressWrap) {
  if (!QuadWithinLimits(q)) return;
  if (b.HalfPixelOffset()) {
    for (QuadVertex& v : q.v) {
      v.x -= 0.5f;
      v.y -= 0.5f;
    }
  }
  b.Draw(q, texture, addressMode);
}

// A box with corner colours (top-left, top-right, bottom-right, bottom-left)
// and texture coordinates u0..u1, v0..v1; clockwise on screen unless
// 'reversed' (then top-left, bottom-left, bottom-right, top-right).
inline Quad Box(float x0, float y0, float x1, float y1, const Colour (&c)[4], float u0 = 0, float v0 = 0,
                float u1 = 1, float v1 = 1, bool reversed = false) {
  Quad q;
  const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
  const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
  for (int i = 0; i < 4; ++i) q.v[i] = {xs[i], ys[i], kDepth, us[i], vs[i], c[i].r, c[i].g, c[i].b, c[i].a};
  if (reversed) std::swap(q.v[1], q.v[3]);
  return q;
}

inline Quad Box(float x0, float y0, float x1, float y1, Colour c, float u0 = 0, float v0 = 0, float u1 = 1,
                float v1 = 1, bool reversed = false) {
  const Colour corners[4] = {c, c, c, c};
  return Box(x0, y0, x1, y1, corners, u0, v0, u1, v1, reversed);
}

inline RenderStates Preset(int mode) {
  RenderStates s;
  switch (mode) {
    case 0: s.blendEnabled = false, s.srcBlend = kBlendOne, s.dstBlend = kBlendZero; break;
    case 2: s.dstBlend = kBlendOne; break;
    case 3: s.srcBlend = kBlendOne, s.dstBlend = kBlendOne; break;
    case 4: s.srcBlend = kBlendOne, s.dstBlend = kBlendOne, s.blendOp = kOpMax; break;
    default: break;
  }
  return s;
}

inline const Colour kQuadrants[4] = {
    {0.2f, 0.4f, 0.8f, 1}, {0.9f, 0.1f, 0.3f, 1}, {0.1f, 0.7f, 0.2f, 1}, {0.6f, 0.6f, 0.1f, 1}};

// Four solid quadrants and a smooth band across the bottom, drawn opaque.
inline void Background(Backend& b) {
  RenderStates none = Preset(0);
  b.SetStates(none);
  const float hw = kWidth / 2.0f, hh = kHeight / 2.0f;
  Submit(b, Box(0, 0, hw, hh, kQuadrants[0]));
  Submit(b, Box(hw, 0, kWidth, hh, kQuadrants[1]));
  Submit(b, Box(0, hh, hw, kHeight, kQuadrants[2]));
  Submit(b, Box(hw, hh, kWidth, kHeight, kQuadrants[3]));
  const Colour band[4] = {{0, 0, 0, 1}, {1, 1, 1, 1}, {0.2f, 0.9f, 0.5f, 1}, {0.9f, 0.2f, 0.5f, 1}};
  Submit(b, Box(0, 216, kWidth, kHeight, band));
  b.SetStates(RenderStates());
}

// A small texture: colour ramps, a checker in blue and an alpha ramp.
inline std::vector<uint8_t> PatternTexture(int w, int h) {
  std::vector<uint8_t> bgra(static_cast<size_t>(w * h * 4));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &bgra[static_cast<size_t>((y * w + x) * 4)];
      p[0] = ((x ^ y) & 1) ? 255 : 40;                    // b
      p[1] = static_cast<uint8_t>(y * 255 / std::max(1, h - 1));  // g
      p[2] = static_cast<uint8_t>(x * 255 / std::max(1, w - 1));  // r
      p[3] = static_cast<uint8_t>(255 - x * 20);                  // a
    }
  }
  return bgra;
}

// ---------------------------------------------------------------------------
// Checking pixels.

// One pixel as r, g, b, a bytes.
struct Pixel {
  int r, g, b, a;
};

inline Pixel PixelAt(const PixelImage& img, int x, int y) {
  const uint8_t* p = &img.bgra[static_cast<size_t>((y * img.width + x) * 4)];
  return {p[2], p[1], p[0], p[3]};
}

inline int Byte(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

inline void ExpectPixel(const char* what, const PixelImage& img, int x, int y, float r, float g, float b,
                        int tolerance = 2) {
  Pixel p = PixelAt(img, x, y);
  EXPECT_NEAR(p.r, Byte(r), tolerance) << what << " red at " << x << "," << y;
  EXPECT_NEAR(p.g, Byte(g), tolerance) << what << " green at " << x << "," << y;
  EXPECT_NEAR(p.b, Byte(b), tolerance) << what << " blue at " << x << "," << y;
}

// Draws a scene on both back ends; 'check' runs on each back buffer.
// A table case's name for its test: dashes become underscores.
template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& info) {
  std::string name = info.param.name;
  for (char& ch : name)
    if (ch == '-') ch = '_';
  return name;
}

using Scene = std::function<void(Backend&)>;
using Check = std::function<void(const char* who, const PixelImage&)>;

inline void RunScene(const std::string& name, const Scene& scene, const Check& check = nullptr) {
  ASSERT_TRUE(g_rig && g_rig->gl && g_rig->sw) << (g_rig ? g_rig->error : std::string("no rig"));
  PixelImage images[2];
  Backend* backends[2] = {g_rig->sw.get(), g_rig->gl.get()};
  for (int i = 0; i < 2; ++i) {
    Backend& b = *backends[i];
    b.SetStates(RenderStates());
    Ortho(b, kWidth, kHeight, false);
    b.Clear();
    scene(b);
    b.SetStates(RenderStates());
    ASSERT_TRUE(b.ReadBackBuffer(images[i]));
    ASSERT_EQ(images[i].width, kWidth);
    ASSERT_EQ(images[i].height, kHeight);
    if (check) check(i == 0 ? "software" : "opengl", images[i]);
  }
  ExpectSame(name, images[0], images[1], false);
}

}  // namespace tarn::gfx::gltest
