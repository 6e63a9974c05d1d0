// Runs of quads on the OpenGL renderer: quads that share texture, address
// mode and render state go to the driver together, and every change in the
// middle of a run ends it, so the pictures stay those of the software
// renderer, which draws quad by quad.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gl_rig.h"
#include "gl_scene.h"
#include "graphics/backend.h"
#include "graphics/opengl/gl_quad_batch.h"
#include "graphics/opengl/gl_stream_buffer.h"

namespace tarn::gfx {
namespace {

using namespace gltest;  // NOLINT: the rig's names read as this file's own

constexpr int kTargetWidth = 64, kTargetHeight = 48;

// Textures on each back end: 1 the pattern with alpha, 2 a smaller one
// without, 3 a render target of kTargetWidth by kTargetHeight. Index 0
// stands for no texture.
class TestTextures {
 public:
  TestTextures() {
    const std::vector<uint8_t> first = PatternTexture(8, 6), second = PatternTexture(5, 7);
    for (int i = 0; i < 2; ++i) {
      Backend& b = Side(i);
      textures_[i][1] = b.CreateTexture(8, 6, true, false, first.data());
      textures_[i][2] = b.CreateTexture(5, 7, false, false, second.data());
      textures_[i][3] = b.CreateTexture(kTargetWidth, kTargetHeight, true, true, nullptr);
    }
  }
  ~TestTextures() {
    for (int i = 0; i < 2; ++i) {
      for (TextureHandle t : textures_[i])
        if (t != 0) Side(i).ReleaseTexture(t);
    }
  }
  bool Made() const {
    for (const auto& side : textures_) {
      for (int which = 1; which < 4; ++which)
        if (side[which] == 0) return false;
    }
    return true;
  }
  TextureHandle Of(Backend& b, int which) const { return textures_[&b == g_rig->sw.get() ? 0 : 1][which]; }
  // Forgets one that the scene released itself.
  void Forget(Backend& b, int which) { textures_[&b == g_rig->sw.get() ? 0 : 1][which] = 0; }

 private:
  static Backend& Side(int i) { return i == 0 ? *g_rig->sw : *g_rig->gl; }
  TextureHandle textures_[2][4] = {};
};

// What a quad is drawn with.
struct Look {
  int texture;  // of TestTextures
  int addressMode;
  RenderStates states;
};

RenderStates Masked() {
  RenderStates s;
  s.colourMask[1] = s.colourMask[2] = false;  // red and alpha only
  return s;
}

RenderStates AlphaTested() {
  RenderStates s;
  s.alphaFunc = kGreater;
  s.alphaRef = 128;
  return s;
}

RenderStates CullingFront() {
  RenderStates s;
  s.cullMode = kCullFront;  // the clockwise quads of the rows go
  return s;
}

// A "row" is a block of four lines of ten quads. Half a row is a run long
// enough for the vertex arrays; quads one by one go through immediate mode.
constexpr int kRowQuads = 40;
static_assert(kRowQuads / 2 > GLQuadBatch::kImmediateQuads, "both ways of drawing a run are tried");

// Quad i of a row: overlapping the one before it in its line, texture
// coordinates reaching past the edges (the address mode shows), a tint of its
// own; every third quad is faint, far below the alpha test's reference, the
// others far above.
Quad RowQuad(int i, float top) {
  const float x = 8.0f + 26.0f * static_cast<float>(i % 10), y = top + 24.0f * static_cast<float>(i / 10);
  const float f = static_cast<float>(i) / static_cast<float>(kRowQuads - 1);
  const Colour tint{0.5f + 0.45f * f, 1.0f - 0.7f * f, 0.3f + 0.6f * f, i % 3 == 0 ? 0.3f : 0.9f};
  return Box(x, y, x + 40, y + 22, tint, -0.5f, -0.5f, 1.5f, 1.5f);
}

void Draw(Backend& b, const TestTextures& textures, const Look& look, const Quad& quad) {
  b.SetStates(look.states);
  Submit(b, quad, textures.Of(b, look.texture), look.addressMode);
}

// The OpenGL back end's draw calls made by 'draw' (a run left pending
// counts as one).
int64_t CallsOf(Backend& b, const std::function<void()>& draw) {
  int64_t before = b.DrawCalls();
  draw();
  return b.DrawCalls() - before;
}

struct CutCase {
  const char* name;
  Look first, second;
  int64_t halvesCalls;       // a row of the first look, then the second
  int64_t alternatingCalls;  // a row of the looks alternating
};

class RunCuts : public testing::TestWithParam<CutCase> {};

// The first half of a row in one look and the second in the other; below,
// the looks alternating quad by quad.
TEST_P(RunCuts, MatchSoftware) {
  const CutCase& c = GetParam();
  ASSERT_TRUE(g_rig && g_rig->gl && g_rig->sw) << (g_rig ? g_rig->error : std::string("no rig"));
  TestTextures textures;
  ASSERT_TRUE(textures.Made());
  RunScene(c.name, [&](Backend& b) {
    Background(b);
    b.SetStates(c.first.states);  // the background's run ends here, before the count
    int64_t halves = CallsOf(b, [&] {
      for (int i = 0; i < kRowQuads; ++i) Draw(b, textures, i < kRowQuads / 2 ? c.first : c.second, RowQuad(i, 20));
    });
    int64_t alternating = CallsOf(b, [&] {
      for (int i = 0; i < kRowQuads; ++i) Draw(b, textures, i % 2 ? c.second : c.first, RowQuad(i, 120));
    });
    if (&b != g_rig->gl.get()) return;
    EXPECT_EQ(c.halvesCalls, halves) << "the row in halves";
    EXPECT_EQ(c.alternatingCalls, alternating) << "the alternating row";
  });
}

const RenderStates kAlpha = Preset(1);

INSTANTIATE_TEST_SUITE_P(
    GLBatch, RunCuts,
    // One look throughout: one run, which the alternating row joins.
    testing::Values(CutCase{"same-look", {1, kAddressWrap, kAlpha}, {1, kAddressWrap, kAlpha}, 1, 0},
                    CutCase{"texture", {1, kAddressWrap, kAlpha}, {2, kAddressWrap, kAlpha}, 2, kRowQuads},
                    CutCase{"texture-to-none", {1, kAddressWrap, kAlpha}, {0, kAddressWrap, kAlpha}, 2, kRowQuads},
                    CutCase{"address-mode", {1, kAddressWrap, kAlpha}, {1, kAddressMirror, kAlpha}, 2, kRowQuads},
                    CutCase{"address-clamp", {2, kAddressClamp, kAlpha}, {2, kAddressWrap, kAlpha}, 2, kRowQuads},
                    CutCase{"blend-additive", {1, kAddressWrap, kAlpha}, {1, kAddressWrap, Preset(3)}, 2, kRowQuads},
                    CutCase{"blend-off", {1, kAddressWrap, kAlpha}, {1, kAddressWrap, Preset(0)}, 2, kRowQuads},
                    CutCase{"blend-max", {0, kAddressWrap, Preset(2)}, {0, kAddressWrap, Preset(4)}, 2, kRowQuads},
                    CutCase{"colour-mask", {1, kAddressWrap, kAlpha}, {1, kAddressWrap, Masked()}, 2, kRowQuads},
                    // The texture without alpha: the tint's alpha is tested.
                    CutCase{"alpha-test", {2, kAddressWrap, kAlpha}, {2, kAddressWrap, AlphaTested()}, 2, kRowQuads},
                    CutCase{"cull", {1, kAddressWrap, kAlpha}, {1, kAddressWrap, CullingFront()}, 2, kRowQuads}),
    CaseName<CutCase>);

// Operations other than drawing in the middle of a run of quads that share
// everything: the quads given before the operation are drawn before it. An
// operation that reads pixels puts them in 'read'.
struct Between {
  const char* name;
  std::function<void(Backend&, TestTextures&, PixelImage& read)> operation;
};

const Between kBetweens[] = {
    {"clear", [](Backend& b, TestTextures&, PixelImage&) { b.Clear(); }},
    {"projection", [](Backend& b, TestTextures&, PixelImage&) { Ortho(b, kWidth, kHeight, false, 2.0f); }},
    {"debug-text", [](Backend& b, TestTextures&, PixelImage&) { b.DrawDebugText(30, 40, "Run cut here", 0xFFFFFF40); }},
    {"new-texture",
     [](Backend& b, TestTextures&, PixelImage&) {
       const std::vector<uint8_t> black(16 * 4, 0);
       b.ReleaseTexture(b.CreateTexture(4, 4, true, false, black.data()));
     }},
    {"release-texture",  // the run's own: the rest of the row is untextured
     [](Backend& b, TestTextures& textures, PixelImage&) {
       b.ReleaseTexture(textures.Of(b, 1));
       textures.Forget(b, 1);
     }},
    {"read-back", [](Backend& b, TestTextures&, PixelImage& read) { EXPECT_TRUE(b.ReadBackBuffer(read)); }},
    {"read-texture",
     [](Backend& b, TestTextures& textures, PixelImage& read) {
       EXPECT_TRUE(b.ReadTexture(textures.Of(b, 2), read));
     }},
    {"render-target",  // the same texture drawn into a target, which is then shown
     [](Backend& b, TestTextures& textures, PixelImage&) {
       ASSERT_TRUE(b.BeginTarget(textures.Of(b, 3), 0xFF204080));
       Ortho(b, kTargetWidth, kTargetHeight, true);
       for (int i = 0; i < 3; ++i) Submit(b, RowQuad(i, -10), textures.Of(b, 1), kAddressWrap);
       b.EndTarget();
       Ortho(b, kWidth, kHeight, false);
       Submit(b, Box(200, 150, 200 + kTargetWidth, 150 + kTargetHeight, Colour{1, 1, 1, 1}), textures.Of(b, 3),
              kAddressClamp);
     }},
};

class RunEnds : public testing::TestWithParam<Between> {};

TEST_P(RunEnds, MatchSoftware) {
  const Between& between = GetParam();
  ASSERT_TRUE(g_rig && g_rig->gl && g_rig->sw) << (g_rig ? g_rig->error : std::string("no rig"));
  TestTextures textures;
  ASSERT_TRUE(textures.Made());
  PixelImage read[2];
  RunScene(between.name, [&](Backend& b) {
    Background(b);
    for (int row = 0; row < 2; ++row) {
      const float top = 20.0f + 100.0f * static_cast<float>(row);
      for (int i = 0; i < kRowQuads; ++i) {
        if (row == 1 && i == kRowQuads / 2) between.operation(b, textures, read[&b == g_rig->sw.get() ? 0 : 1]);
        Submit(b, RowQuad(i, top), textures.Of(b, 1), kAddressWrap);
      }
    }
  });
  if (!read[0].bgra.empty() || !read[1].bgra.empty()) {
    ASSERT_EQ(read[0].width, read[1].width);
    ASSERT_EQ(read[0].height, read[1].height);
    ExpectSame(std::string(between.name) + "-read", read[0], read[1], false);
  }
}

INSTANTIATE_TEST_SUITE_P(GLBatch, RunEnds, testing::ValuesIn(kBetweens),
                         CaseName<Between>);

// Runs fill up: the quads beyond a run's bound begin another, drawn after
// it; and there are more than the vertex stream holds before it starts over.
TEST(GLBatch, FullRunsFollowInOrder) {
  ASSERT_TRUE(g_rig && g_rig->gl && g_rig->sw) << (g_rig ? g_rig->error : std::string("no rig"));
  TestTextures textures;
  ASSERT_TRUE(textures.Made());
  constexpr int kQuads = static_cast<int>(GLStreamBuffer::kBytes / sizeof(Quad)) + 100;
  constexpr int kRuns = (kQuads + GLQuadBatch::kMaxQuads - 1) / GLQuadBatch::kMaxQuads;
  RunScene("full-runs", [&](Backend& b) {
    Background(b);
    b.SetStates(RenderStates());
    std::vector<Quad> quads;
    for (int i = 0; i < kQuads; ++i) {
      const float x = static_cast<float>((i * 7) % 280), y = static_cast<float>((i * 13) % 200);
      const float f = static_cast<float>(i % 17) / 17.0f;
      quads.push_back(Box(x, y, x + 24, y + 24, Colour{f, 1 - f, 0.5f, 0.6f}, -0.5f, -0.5f, 1.5f, 1.5f));
    }
    int64_t calls = CallsOf(b, [&] {
      for (const Quad& q : quads) Submit(b, q, textures.Of(b, 1), kAddressMirror);
    });
    if (&b == g_rig->gl.get()) {
      EXPECT_EQ(kRuns, calls) << "full runs and the rest";
    }
  });
}

}  // namespace
}  // namespace tarn::gfx
