// Which quads the OpenGL back end may copy instead of drawing: texel for
// pixel only, whatever the corners' order says about mirroring.
#include <gtest/gtest.h>

#include "graphics/opengl/gl_exact_copy.h"

namespace tarn::gfx {
namespace {

// The window's projection of an 800x600 game (y down), as OpenGL loads it.
constexpr float kWindow[16] = {2.0f / 800, 0, 0, 0, 0, -2.0f / 600, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};

Quad Rect(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1) {
  Quad q;
  const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1}, us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
  for (int i = 0; i < 4; ++i) q.v[i] = {xs[i], ys[i], 0, us[i], vs[i], 1, 1, 1, 1};
  return q;
}

TEST(GLExactCopy, OnlyTexelForPixel) {
  struct Case {
    const char* name;
    Quad quad;
    bool copies;
    CopyRects rects;
  };
  // A 1024x1024 texture holding an 800x600 picture stored bottom-up.
  const float r = 800.0f / 1024, b = 600.0f / 1024;
  Quad turned = Rect(0, 0, 800, 600, 0, b, r, 0);
  std::swap(turned.v[1], turned.v[3]);
  const Case cases[] = {
      {"whole window", Rect(0, 0, 800, 600, 0, b, r, 0), true, {0, 600, 800, 0, 0, 600, 800, 0}},
      {"mirrored", Rect(0, 0, 800, 600, r, b, 0, 0), true, {800, 600, 0, 0, 0, 600, 800, 0}},
      {"moved by whole pixels", Rect(10, 20, 410, 320, 0, 0, 400.0f / 1024, 300.0f / 1024), true,
       {0, 0, 400, 300, 10, 580, 410, 280}},
      {"half a pixel off", Rect(0.5f, 0, 800.5f, 600, 0, b, r, 0), false, {}},
      {"scaled", Rect(0, 0, 800, 600, 0, 0.5f * b, 0.5f * r, 0), false, {}},
      {"corners turned", turned, false, {}},
      {"past the texture", Rect(0, 0, 800, 600, 0.5f, b, 0.5f + r, 0), false, {}},
      {"past the window", Rect(100, 0, 900, 600, 0, b, r, 0), false, {}},
  };
  for (const Case& c : cases) {
    CopyRects rects;
    EXPECT_EQ(ExactCopyRects(c.quad, kWindow, 800, 600, 1024, 1024, rects), c.copies) << c.name;
    if (!c.copies) continue;
    const int got[8] = {rects.srcX0, rects.srcY0, rects.srcX1, rects.srcY1,
                        rects.dstX0, rects.dstY0, rects.dstX1, rects.dstY1};
    const int want[8] = {c.rects.srcX0, c.rects.srcY0, c.rects.srcX1, c.rects.srcY1,
                         c.rects.dstX0, c.rects.dstY0, c.rects.dstX1, c.rects.dstY1};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(got[i], want[i]) << c.name << " value " << i;
  }
}

}  // namespace
}  // namespace tarn::gfx
