// A render target without alpha shown texel for pixel: the OpenGL back end
// copies its framebuffer instead of drawing it, and the picture is the one
// drawing gives; anything that changes a pixel on the way draws as before.
// Such a target's alpha reads as one however it was cleared or drawn into,
// both to blending inside it and to whatever samples it afterwards.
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
  int preset;      // of Preset()
  bool heldAlpha;  // cleared to transparent black, drawn into with blending that reads its alpha
};

const Showing kShowings[] = {
    {"as-is", 100, 80, 100 + kW, 80 + kH, 0, 1, {1, 1, 1, 1}, 1, false},        // copied
    {"mirrored", 100, 80, 100 + kW, 80 + kH, 1, 0, {1, 1, 1, 1}, 1, false},     // copied, mirrored
    {"blend-off", 100, 80, 100 + kW, 80 + kH, 0, 1, {1, 1, 1, 1}, 0, false},    // copied
    {"additive", 100, 80, 100 + kW, 80 + kH, 0, 1, {1, 1, 1, 1}, 3, false},     // drawn
    {"tinted", 100, 80, 100 + kW, 80 + kH, 0, 1, {1, 0.5f, 0.5f, 1}, 1, false}, // drawn
    {"doubled", 100, 80, 100 + 2 * kW, 80 + 2 * kH, 0, 1, {1, 1, 1, 1}, 1, false},  // drawn
    {"held-as-is", 100, 80, 100 + kW, 80 + kH, 0, 1, {1, 1, 1, 1}, 1, true},        // copied
    {"held-tinted", 100, 80, 100 + kW, 80 + kH, 0, 1, {1, 0.5f, 0.5f, 1}, 1, true}, // drawn
    {"held-additive", 100, 80, 100 + kW, 80 + kH, 0, 1, {1, 1, 1, 1}, 3, true},     // drawn
};

// Blending by the destination's alpha: the source where that is one.
RenderStates ByDestinationAlpha() {
  RenderStates s;
  s.srcBlend = kBlendDestAlpha;
  s.dstBlend = kBlendInvDestAlpha;
  return s;
}

class ShownTarget : public testing::TestWithParam<Showing> {};

TEST_P(ShownTarget, MatchesSoftware) {
  const Showing& s = GetParam();
  const std::vector<uint8_t> pattern = PatternTexture(8, 6);
  RunScene(std::string("shown-target-") + s.name, [&](Backend& b) {
    Background(b);
    TextureHandle target = b.CreateTexture(kW, kH, false, true, nullptr);
    TextureHandle texture = b.CreateTexture(8, 6, true, false, pattern.data());
    ASSERT_NE(target, 0u);
    ASSERT_TRUE(b.BeginTarget(target, s.heldAlpha ? 0x00000000 : 0xFF204080));
    Ortho(b, kW, kH, true);
    if (s.heldAlpha) {
      b.SetStates(ByDestinationAlpha());
      Submit(b, Box(0, 0, kW, kH, Colour{1, 1, 1, 0.5f}));
    }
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
