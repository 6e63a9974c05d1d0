// A render target without alpha shown texel for pixel: the OpenGL back end
// copies its framebuffer instead of drawing it, and the picture is the one
// drawing gives; anything that changes a pixel on the way draws as before.
#include <gtest/gtest.h>

#include <string>

#include "gl_rig.h"
#include "gl_scene.h"
#include "graphics/backend.h"

namespace tarn::gfx {
namespace {

using namespace gltest;  // NOLINT: the rig's names read as this file's own

constexpr int kW = 64, kH = 48;

struct Showing {
  const char* name;
  float x0, y0, x1, y1, u0, u1;
  Colour colour;
  int preset;  // of Preset()
};

const Showing kShowings[] = {
    {"as-is", 100, 80, 100 + kW, 80 + kH, 0, 1, {1, 1, 1, 1}, 1},        // copied
    {"mirrored", 100, 80, 100 + kW, 80 + kH, 1, 0, {1, 1, 1, 1}, 1},     // copied, mirrored
    {"blend-off", 100, 80, 100 + kW, 80 + kH, 0, 1, {1, 1, 1, 1}, 0},    // copied
    {"additive", 100, 80, 100 + kW, 80 + kH, 0, 1, {1, 1, 1, 1}, 3},     // drawn
    {"tinted", 100, 80, 100 + kW, 80 + kH, 0, 1, {1, 0.5f, 0.5f, 1}, 1}, // drawn
    {"doubled", 100, 80, 100 + 2 * kW, 80 + 2 * kH, 0, 1, {1, 1, 1, 1}, 1},  // drawn
};

class ShownTarget : public testing::TestWithParam<Showing> {};

TEST_P(ShownTarget, MatchesSoftware) {
  const Showing& s = GetParam();
  const std::vector<uint8_t> pattern = PatternTexture(8, 6);
  RunScene(std::string("shown-target-") + s.name, [&](Backend& b) {
    Background(b);
    TextureHandle target = b.CreateTexture(kW, kH, false, true, nullptr);
    TextureHandle texture = b.CreateTexture(8, 6, true, false, pattern.data());
    ASSERT_NE(target, 0u);
    ASSERT_TRUE(b.BeginTarget(target, 0xFF204080));
    Ortho(b, kW, kH, true);
    b.SetStates(Preset(1));
    for (int i = 0; i < 4; ++i) {
      const float x = 4.0f + 14.0f * static_cast<float>(i);
      Submit(b, Box(x, 3.0f * static_cast<float>(i), x + 20, 30, Colour{1, 1, 1, 0.8f}, -0.5f, -0.5f, 1.5f, 1.5f),
             texture, kAddressWrap);
    }
    b.EndTarget();
    Ortho(b, kWidth, kHeight, false);
    b.SetStates(Preset(s.preset));
    Submit(b, Box(s.x0, s.y0, s.x1, s.y1, s.colour, s.u0, 0, s.u1, 1), target, kAddressClamp);
    b.ReleaseTexture(texture);
    b.ReleaseTexture(target);
  });
}

INSTANTIATE_TEST_SUITE_P(GLCopy, ShownTarget, testing::ValuesIn(kShowings),
                         CaseName<Showing>);

}  // namespace
}  // namespace tarn::gfx
