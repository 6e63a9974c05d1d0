/*
 * Unit tests for the render device singleton, checked through small back ends that record or
 * script what reaches them. RenderTest resets the device and the crop state around every test.
 * Record swaps in a back end that appends every Draw call to calls_, so a test can check both the
 * device's counters and the exact quads that arrived. Each other back end overrides one behaviour:
 * blend and culling conventions, debug text placement, or the draw-call count. The last test
 * renders a perspective scene on the software back end and compares every byte with a stored PNG.
 */
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "graphics/image/png_file.h"
#include "graphics/render.h"
#include "graphics/render_target.h"
#include "graphics/sprite.h"
#include "graphics/texture.h"
#include "render_fakes.h"
#include "test_support.h"

namespace tarn::gfx {
namespace {

// Records what reaches the back end instead of drawing it.
class RecordingBackend : public testing::StubBackend {
 public:
  // One Draw call as the back end received it, so tests can check the quad's coordinates and UVs
  // after the device has transformed them.
  struct Call {
    Quad quad;
    TextureHandle texture;
    int addressMode;
  };
  // Not owned: it points at the fixture's calls_, which outlives the device because TearDown
  // resets the device first.
  std::vector<Call>* calls;
  explicit RecordingBackend(std::vector<Call>* out) : calls(out) {}
  bool HalfPixelOffset() const override { return false; }
  void Draw(const Quad& quad, TextureHandle texture, int mode) override { calls->push_back({quad, texture, mode}); }
};

class RenderTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    testing::EngineTest::SetUp();
    // Without this reset, counters, the vertex ring and back ends from an earlier test would carry
    // over. Clearing the crop makes FindSprite see no crop unless a test sets one.
    RenderDevice::Instance().ResetForTests();
    Crop() = CropState();
  }
  void TearDown() override {
    RenderDevice::Instance().ResetForTests();
    testing::EngineTest::TearDown();
  }
  // An 800x600 device on the recording back end (again: the counts stay).
  void Record(bool perspective = false) {
    // CloseDevice before InitDevice lets Record be called twice in one test. The drawn and skipped
    // counters are not cleared, which the perspective half of the first test relies on.
    RenderDevice& device = RenderDevice::Instance();
    device.CloseDevice();
    device.InitDevice(std::make_unique<RecordingBackend>(&calls_), testing::WindowSetup(800, 600, perspective));
  }
  // The corners go clockwise from top left, all at depth 200, with UVs covering the whole texture
  // and opaque white colour. The field order is x, y, z, u, v, r, g, b, a.
  static Quad Box(float x0, float y0, float x1, float y1) {
    Quad q;
    q.v[0] = {x0, y0, 200, 0, 0, 1, 1, 1, 1};
    q.v[1] = {x1, y0, 200, 1, 0, 1, 1, 1, 1};
    q.v[2] = {x1, y1, 200, 1, 1, 1, 1, 1, 1};
    q.v[3] = {x0, y1, 200, 0, 1, 1, 1, 1, 1};
    return q;
  }
  std::vector<RecordingBackend::Call> calls_;
};

TEST_F(RenderTest, OffScreenQuadsAreRejectedOnlyInOrthographicMode) {
  Record();
  RenderDevice& device = RenderDevice::Instance();
  // On the 800x600 target a quad is kept while any part reaches from -1 to 801 horizontally or up
  // to 601 vertically. So a quad whose right edge is -1.5 is skipped and one ending at -1 is
  // drawn. Likewise, a quad starting at 801 is skipped and one starting at 800.5 is drawn.
  Quad q = Box(-10, 0, -1.5f, 10);
  device.DrawImage(q, 0, kAddressWrap);
  q = Box(-10, 0, -1, 10);  // the largest x is exactly -1: drawn
  device.DrawImage(q, 0, kAddressWrap);
  q = Box(801, 0, 900, 10);
  device.DrawImage(q, 0, kAddressWrap);
  q = Box(800.5f, 0, 900, 10);
  device.DrawImage(q, 0, kAddressWrap);
  q = Box(0, 601, 10, 700);
  device.DrawImage(q, 0, kAddressWrap);
  EXPECT_EQ(2, device.DrawnQuads());
  EXPECT_EQ(3, device.SkippedQuads());
  EXPECT_EQ(2u, calls_.size());

  // The counts survive Record, so the two earlier draws plus this one give 3.
  Record(true);
  q = Box(-5000, -5000, -4000, -4000);
  device.DrawImage(q, 0, kAddressWrap);
  EXPECT_EQ(3, device.DrawnQuads()) << "no rejection in perspective mode";
  // In perspective nothing is rejected, and x is shifted by half the 800 width: -5000 becomes
  // -5400.
  EXPECT_FLOAT_EQ(-5000 - 400.0f, calls_.back().quad.v[0].x) << "moved to the target's centre";
}

// Any NaN or infinity, in any of the nine fields of any vertex, drops the whole quad in both
// projections. Magnitudes beyond the device's limits, such as z at 1e10 or x at 2e7, are dropped
// too. Values such as y at -5e6 or z at 150000 still reach the back end.
TEST_F(RenderTest, QuadsNotFiniteOrTooFarAreDroppedInBothProjections) {
  const float nan = std::nanf(""), inf = INFINITY;
  // Field index of QuadVertex (x, y, z, u, v, r, g, b, a), value, dropped.
  const struct {
    int field;
    float value;
    bool dropped;
  } cases[] = {{0, nan, true},    {1, -inf, true},    {2, nan, true},     {2, -1.0e30f, true}, {2, 1.0e10f, true},
               {3, nan, true},    {4, inf, true},     {5, nan, true},     {8, -inf, true},     {0, 2.0e7f, true},
               {1, -5.0e6f, false}, {2, 150000.0f, false}, {3, 1000.0f, false}, {8, 7.0f, false}};
  RenderDevice& device = RenderDevice::Instance();
  for (bool perspective : {false, true}) {
    Record(perspective);
    for (const auto& c : cases) {
      for (int vertex = 0; vertex < 4; ++vertex) {
        Quad q = Box(10, 10, 50, 50);
        // Writes the chosen field by index, which only works because QuadVertex is nine
        // consecutive floats in the listed order.
        reinterpret_cast<float*>(&q.v[vertex])[c.field] = c.value;
        size_t before = calls_.size();
        int skipped = device.SkippedQuads();
        device.DrawImage(q, 0, kAddressWrap);
        EXPECT_EQ(c.dropped ? before : before + 1, calls_.size())
            << "field " << c.field << " = " << c.value << " at vertex " << vertex << ", perspective " << perspective;
        // A dropped quad must also raise SkippedQuads by exactly one, so silent loss is told apart
        // from rejection.
        EXPECT_EQ(c.dropped ? skipped + 1 : skipped, device.SkippedQuads());
      }
    }
  }
}

// The ring holds 8192 vertices, four per quad. After 2047 quads the position is 2047 * 4 = 8188.
// The 2048th quad fills 8188..8191 exactly, reaching 8192 without a discard. The next quad no
// longer fits, so the ring restarts at 0, counts one discard and ends at 4.
TEST_F(RenderTest, VertexRingWrapsWithADiscard) {
  Record();
  RenderDevice& device = RenderDevice::Instance();
  for (int i = 0; i < 2047; ++i) {
    Quad q = Box(0, 0, 1, 1);
    device.DrawImage(q, 0, kAddressWrap);
  }
  EXPECT_EQ(8188, device.RingPosition()) << "the 2048th quad goes to 8188..8191";
  Quad q = Box(0, 0, 1, 1);
  device.DrawImage(q, 0, kAddressWrap);
  EXPECT_EQ(8192, device.RingPosition());
  EXPECT_EQ(0, device.RingDiscards());
  device.DrawImage(q, 0, kAddressWrap);
  EXPECT_EQ(4, device.RingPosition()) << "the 2049th starts again at 0";
  EXPECT_EQ(1, device.RingDiscards());
}

TEST_F(RenderTest, PerspectivePlanesAndLetterbox) {
  RenderDevice& device = RenderDevice::Instance();
  float d = 0, f = 0;
  // Negative planes fall back to 200 and 100000. A zero near plane becomes 1. A far plane below
  // the near one is raised to it, so 500 and 100 give 500 for both.
  device.SetPerspectivePlanes(-1, -1, d, f);
  EXPECT_EQ(200.0f, d);
  EXPECT_EQ(100000.0f, f);
  device.SetPerspectivePlanes(0, 10, d, f);
  EXPECT_EQ(1.0f, d);
  EXPECT_EQ(10.0f, f);
  device.SetPerspectivePlanes(500, 100, d, f);
  EXPECT_EQ(500.0f, d);
  EXPECT_EQ(500.0f, f);

  DeviceSetup setup = testing::WindowSetup(800, 600, false);
  setup.width = 1680;
  setup.height = 1050;
  // The design size stays 800x600 (4:3), but the window is 1680x1050. With letterboxing the full
  // height is kept and the width is 1050 * 4 / 3 = 1400, centred at (1680 - 1400) / 2 = 140.
  // Without letterboxing the whole window width is used.
  device.InitDevice(CreateSoftwareBackend(), setup);
  Rect r = device.ComputeLetterbox(true);
  EXPECT_FLOAT_EQ(140, r.x);
  EXPECT_FLOAT_EQ(0, r.y);
  EXPECT_FLOAT_EQ(1400, r.width);
  EXPECT_FLOAT_EQ(1050, r.height);
  r = device.ComputeLetterbox(false);
  EXPECT_FLOAT_EQ(1680, r.width);
}

// A back end that sets both blend factors at once and switches culling off
// around render targets, or neither.
class ConventionBackend : public testing::StubBackend {
 public:
  // A true flag turns both conventions on together; false leaves the default renderer's
  // conventions.
  explicit ConventionBackend(bool other) : other_(other) {}
  bool SetsBlendFactorsTogether() const override { return other_; }
  bool TargetsResetCulling() const override { return other_; }

 private:
  bool other_;
};

TEST_F(RenderTest, BackEndConventionsShapeBlendFactorsAndCulling) {
  TextureRecord record;
  record.renderBuffer = true;
  record.texture = 7;
  record.width = record.height = 16;
  Bitmap target{true, &record, false};
  for (bool other : {false, true}) {
    SCOPED_TRACE(other ? "factors together, targets reset culling" : "the default renderer's conventions");
    RenderDevice& device = RenderDevice::Instance();
    device.ResetForTests();
    ASSERT_TRUE(device.InitDevice(std::make_unique<ConventionBackend>(other), testing::WindowSetup(800, 600, false)));
    // Under the default convention the later kBlendKeep pair leaves the earlier Zero and SrcColour
    // in place. When factors are set together, the pair ends as One and One instead.
    device.SetBlendFactors(kBlendZero, kBlendSrcColour);
    device.SetBlendFactors(kBlendKeep, kBlendKeep);
    EXPECT_EQ(other ? kBlendOne : kBlendZero, device.States().srcBlend);
    EXPECT_EQ(other ? kBlendOne : kBlendSrcColour, device.States().dstBlend);
    // Culling is set to back just before beginning and just before ending the target. A back end
    // that resets culling around targets must therefore read None at both points, and the default
    // must still read Back.
    const int culled = other ? kCullNone : kCullBack;
    device.SetCullMode(kCullBack);
    ASSERT_TRUE(BeginRenderTarget(&target, 0));
    EXPECT_EQ(culled, device.States().cullMode) << "begun";
    device.SetCullMode(kCullBack);
    EndRenderTarget();
    EXPECT_EQ(culled, device.States().cullMode) << "ended";
  }
}

// Records where debug text reaches the back end.
class DebugTextBackend : public testing::StubBackend {
 public:
  std::vector<std::pair<int, int>>* places;
  explicit DebugTextBackend(std::vector<std::pair<int, int>>* out) : places(out) {}
  // Keeps only the integer position, which is what the test checks.
  void DrawDebugText(int x, int y, const std::string&, uint32_t) override { places->push_back({x, y}); }
};

// Positions are truncated toward zero; NaN and out-of-range values clamp
// instead of reaching the back end as undefined casts.
TEST_F(RenderTest, DebugTextPositionsBecomeIntegersSafely) {
  const float nan = std::nanf(""), inf = std::numeric_limits<float>::infinity();
  const struct {
    float in;
    int out;
  } cases[] = {{12.7f, 12}, {-3.9f, -3}, {0, 0}, {nan, 0}, {1e20f, INT_MAX}, {-1e20f, INT_MIN}, {inf, INT_MAX},
               {-inf, INT_MIN}};
  std::vector<std::pair<int, int>> places;
  RenderDevice& device = RenderDevice::Instance();
  ASSERT_TRUE(device.InitDevice(std::make_unique<DebugTextBackend>(&places), testing::WindowSetup(800, 600, false)));
  for (const auto& c : cases) {
    places.clear();
    device.DrawDebugText(c.in, 5.5f, "x", 0xFFFFFFFF);
    // The other coordinate, 5.5, must arrive as 5, showing each axis is converted on its own.
    device.DrawDebugText(5.5f, c.in, "x", 0xFFFFFFFF);
    ASSERT_EQ(places.size(), 2u);
    EXPECT_EQ(places[0], std::make_pair(c.out, 5)) << c.in;
    EXPECT_EQ(places[1], std::make_pair(5, c.out)) << c.in;
  }
}

// A back end whose draw-call count the test sets.
class CountingBackend : public testing::StubBackend {
 public:
  // Reads the test's local counter on every call, so the test can change the count between the
  // reset and the query.
  explicit CountingBackend(const int64_t* calls) : calls_(calls) {}
  int64_t DrawCalls() const override { return *calls_; }

 private:
  const int64_t* calls_;
};

// The frame's draw calls are the back end's since the statistics were reset;
// a back end that counts from zero again (started anew) is not taken for a
// negative count, and a huge count stays within int.
TEST_F(RenderTest, DrawCallsCountFromTheReset) {
  const struct {
    int64_t atReset, now, frame;
  } cases[] = {{0, 0, 0}, {0, 3, 3}, {5, 12, 7}, {40, 40, 0}, {9, 2, 2}, {1, int64_t{1} << 40, INT32_MAX}};
  int64_t calls = 0;
  RenderDevice& device = RenderDevice::Instance();
  // SetUp's reset leaves no device, and the count is then 0 instead of a read through a missing
  // back end.
  EXPECT_EQ(0, device.DrawCallsCount()) << "no device";
  ASSERT_TRUE(device.InitDevice(std::make_unique<CountingBackend>(&calls), testing::WindowSetup(800, 600, false)));
  for (const auto& c : cases) {
    calls = c.atReset;
    device.ResetDrawnPolys();
    calls = c.now;
    EXPECT_EQ(c.frame, device.DrawCallsCount()) << c.atReset << " at the reset, " << c.now << " now";
  }
}

TEST_F(RenderTest, NameTables) {
  EXPECT_EQ(kBlendInvSrcAlpha, LookupName("invsrcalpha", NameTable::BlendFactors));
  // Unknown names, null and an over-long name all yield the table's default: Keep for blend
  // factors, Always for comparisons and None for culling.
  EXPECT_EQ(kBlendKeep, LookupName("nothing", NameTable::BlendFactors));
  EXPECT_EQ(kBlendKeep, LookupName(nullptr, NameTable::BlendFactors));
  EXPECT_EQ(kGreater, LookupName("greater", NameTable::CompareFuncs));
  EXPECT_EQ(kAlways, LookupName("whatever", NameTable::CompareFuncs));
  EXPECT_EQ(kCullFront, LookupName("front", NameTable::CullModes));
  EXPECT_EQ(kCullNone, LookupName("sideways", NameTable::CullModes));
  EXPECT_EQ(kCullNone, LookupName(std::string(60, 'B').c_str(), NameTable::CullModes));
}

TEST_F(RenderTest, SpriteGeometryPlacesRotatesAndMirrors) {
  Record();
  SpriteDraw draw;
  draw.x = 100;
  draw.y = 100;
  draw.width = 64;
  draw.height = 32;
  draw.pivotX = 32;
  draw.pivotY = 16;
  draw.uLeft = 0.25f;
  draw.uRight = 0.75f;
  draw.vBottom = 1;
  DrawSprite(draw);
  ASSERT_EQ(1u, calls_.size());
  const Quad& q = calls_[0].quad;
  // The pivot is subtracted from the position: 100 - 32 = 68 and 100 - 16 = 84. The opposite
  // corner adds the size: 68 + 64 = 132 and 84 + 32 = 116. The area counted is 64 * 32 = 2048, and
  // one sprite counts as 2 polygons.
  EXPECT_FLOAT_EQ(68, q.v[0].x);
  EXPECT_FLOAT_EQ(84, q.v[0].y);
  EXPECT_FLOAT_EQ(132, q.v[2].x);
  EXPECT_FLOAT_EQ(116, q.v[2].y);
  EXPECT_EQ(2, RenderDevice::Instance().DrawnPolysCount());
  EXPECT_EQ(64 * 32, RenderDevice::Instance().DrawnPolysSize());

  draw.angle = 90;
  DrawSprite(draw);
  // A 90 degree turn about the pivot maps the corner's offset (-32, -16) to (16, -32), giving
  // (116, 68).
  EXPECT_NEAR(116, calls_[1].quad.v[0].x, 1e-3);
  EXPECT_NEAR(68, calls_[1].quad.v[0].y, 1e-3);

  draw.angle = 0;
  draw.scaleX = -1;
  DrawSprite(draw);
  // A negative scaleX mirrors the texture instead of the position: the corner stays at 68 while
  // the left and right UVs swap.
  EXPECT_FLOAT_EQ(68, calls_[2].quad.v[0].x) << "mirrored in place";
  EXPECT_FLOAT_EQ(0.75f, calls_[2].quad.v[0].u);
  EXPECT_FLOAT_EQ(0.25f, calls_[2].quad.v[1].u);

  draw.scaleX = 1;
  draw.alpha = 0;
  RenderDevice::Instance().ResetDrawnPolys();
  DrawSprite(draw);
  // With opacity 0 nothing reaches the back end, and the counters, just reset, stay at 0.
  EXPECT_EQ(3u, calls_.size()) << "opacity 0 draws nothing";
  EXPECT_EQ(0, RenderDevice::Instance().DrawnPolysCount());
}

TEST_F(RenderTest, CropExamples) {
  TextureRecord record;
  record.width = 128;
  record.height = 64;
  // The sprite sits at (32, 16) with size 64x32 and pivot (10, 5) in a 128x64 texture.
  record.sprites.push_back({"s", 32, 16, 64, 32, 10, 5});
  Bitmap bitmap{true, &record, true};
  SpriteFrame frame;
  auto crop = [](int x, int y, int w, int h) { Crop() = CropState{x, y, w, h, false}; };
  // The crop offset moves the UVs: (32 + 8) / 128 and (16 + 4) / 64. Its size replaces the frame's
  // size, 16x8, and the pivot is not moved.
  crop(8, 4, 16, 8);
  ASSERT_TRUE(FindSprite(&bitmap, "s", true, frame));
  EXPECT_FLOAT_EQ(16, frame.width);
  EXPECT_FLOAT_EQ(8, frame.height);
  EXPECT_FLOAT_EQ(40.0f / 128, frame.uLeft);
  EXPECT_FLOAT_EQ(20.0f / 64, frame.vTop);
  EXPECT_FLOAT_EQ(10, frame.pivotX) << "the pivot stays";
  // A negative width trims from the right after the left offset: 64 - 8 - 8 = 48. A zero height
  // keeps the full 32.
  crop(8, 0, -8, 0);
  ASSERT_TRUE(FindSprite(&bitmap, "s", true, frame));
  EXPECT_FLOAT_EQ(48, frame.width);
  EXPECT_FLOAT_EQ(32, frame.height);
  // An offset past the sprite's width leaves a width of 0, not a negative one.
  crop(100, 0, 0, 0);
  ASSERT_TRUE(FindSprite(&bitmap, "s", true, frame));
  EXPECT_FLOAT_EQ(0, frame.width);
  ASSERT_TRUE(FindSprite(&bitmap, "s", false, frame));
  EXPECT_FLOAT_EQ(64, frame.width) << "without the crop";
  testing::DeveloperMode(true);
  EXPECT_FALSE(FindSprite(&bitmap, "S", false, frame)) << "names are compared exactly";
}

// Sprites at the ends of int (from a sprite file) and sizes whose product
// overflows int: coordinates and the frame's pixel total stay in range.
TEST_F(RenderTest, HugeSpritesAndSizesStayInRange) {
  constexpr int kMax = std::numeric_limits<int32_t>::max();
  TextureRecord record;
  record.width = 64;
  record.height = 64;
  // The sprite's right edge, kMax - 10 + kMax, is past int. The expected edges are therefore
  // computed in double and divided by the 64-pixel texture width to get UVs.
  record.sprites.push_back({"far", kMax - 10, kMax - 20, kMax, kMax, 0, 0});
  Bitmap bitmap{true, &record, true};
  SpriteFrame frame;
  struct CropCase {
    CropState crop;
    double left, right;  // expected edges in pixels
  } const crops[] = {
      {CropState(), kMax - 10.0, kMax - 10.0 + kMax},
      {CropState{kMax, 0, 0, 0, false}, kMax - 10.0 + kMax, kMax - 10.0 + kMax},
      {CropState{4, 0, std::numeric_limits<int32_t>::min(), 0, false}, kMax - 6.0, kMax - 6.0},
  };
  for (const CropCase& c : crops) {
    Crop() = c.crop;
    ASSERT_TRUE(FindSprite(&bitmap, "far", true, frame));
    EXPECT_FLOAT_EQ(static_cast<float>(c.left / 64), frame.uLeft) << c.crop.cropX;
    EXPECT_FLOAT_EQ(static_cast<float>(c.right / 64), frame.uRight) << c.crop.cropX;
    EXPECT_GE(frame.width, 0);
  }

  Record();
  struct SizeCase {
    float width, scale;
    int32_t totalAfter;
  } const sizes[] = {
      {64, 1, 64 * 32},
      {64, 2000, kMax},  // 8.2e9 pixels: saturates
      {64, 1, kMax},
      {64, std::nanf(""), kMax},
  };
  // Starts the pixel total from 0, so the first case expects exactly 2048.
  RenderDevice::Instance().ResetDrawnPolys();
  for (const SizeCase& c : sizes) {
    SpriteDraw draw;
    draw.x = 1e7f;  // off screen: rejected, but counted
    draw.width = c.width;
    draw.height = 32;
    draw.scaleX = draw.scaleY = c.scale;
    DrawSprite(draw);
    EXPECT_EQ(c.totalAfter, RenderDevice::Instance().DrawnPolysSize()) << c.scale;
  }
}

// A textured scene through the software renderer in perspective: tilts,
// mirroring, culling, wrap and mirror addressing. Compared with a golden image.
TEST_F(RenderTest, PerspectiveSceneMatchesGolden) {
  RenderDevice& device = RenderDevice::Instance();
  ASSERT_TRUE(device.InitDevice(CreateSoftwareBackend(), testing::WindowSetup(320, 240, true)));
  // A 16x16 RGBA checker with 4x4 blocks: red alternates between 255 and 40, while green and blue
  // ramp with x and y. That way any wrong sampling, orientation or mirroring shows up in the
  // picture.
  std::vector<uint8_t> checker(16 * 16 * 4);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      uint8_t* p = &checker[(y * 16 + x) * 4];
      bool light = ((x / 4) + (y / 4)) % 2 == 0;
      p[0] = light ? 255 : 40;
      p[1] = static_cast<uint8_t>(x * 16);
      p[2] = static_cast<uint8_t>(y * 16);
      p[3] = 255;
    }
  TextureHandle texture = device.GetBackend()->CreateTexture(16, 16, true, false, checker.data());
  device.ClearFrame();
  auto sprite = [&](float x, float y, float tiltX, float tiltY, float scaleX, int mode, float uMax) {
    SpriteDraw d;
    d.x = x;
    d.y = y;
    d.width = d.height = 64;
    d.pivotX = d.pivotY = 32;
    d.uRight = d.vBottom = uMax;
    d.texture = texture;
    d.tiltX = tiltX;
    d.tiltY = tiltY;
    d.scaleX = scaleX;
    d.addressMode = mode;
    DrawSprite(d);
  };
  sprite(50, 50, 0, 0, 1, kAddressWrap, 1);
  sprite(130, 50, 45, 0, 1, kAddressWrap, 1);
  sprite(210, 50, 0, 60, 1, kAddressWrap, 1);
  sprite(280, 50, 0, 0, -1, kAddressWrap, 1);
  // A UV range of 2.5 repeats the texture two and a half times, showing wrap addressing here and
  // mirror addressing in the next sprite.
  sprite(50, 150, 0, 0, 1, kAddressWrap, 2.5f);
  sprite(130, 150, 0, 0, 1, kAddressMirror, 2.5f);
  // Back-face culling applies only to the two tilted sprites drawn before it is switched off
  // again.
  device.SetCullMode(kCullBack);
  sprite(210, 150, 0, 150, 1, kAddressWrap, 1);  // turned away: removed
  sprite(280, 150, 0, 30, 1, kAddressWrap, 1);   // still facing: drawn
  device.SetCullMode(kCullNone);
  PixelImage image;
  ASSERT_TRUE(device.GetBackend()->ReadBackBuffer(image));
  std::string golden = std::string(TARN_TEST_DIR) + "/golden/perspective_scene.png";
  // Setting TARN_UPDATE_GOLDENS to 1 rewrites the golden image from this run and skips the
  // comparison.
  if (const char* update = std::getenv("TARN_UPDATE_GOLDENS"); update && std::string(update) == "1") {
    ASSERT_TRUE(WritePngFile(golden, image));
    GTEST_SKIP() << "golden written";
  }
  PixelImage expected;
  ASSERT_TRUE(ReadPngFile(golden, expected));
  ASSERT_EQ(expected.width, image.width);
  ASSERT_EQ(expected.height, image.height);
  int differing = 0;
  // Every byte must match exactly; there is no tolerance for small colour differences.
  for (size_t i = 0; i < image.bgra.size(); ++i) differing += image.bgra[i] != expected.bgra[i];
  EXPECT_EQ(0, differing);
}

}  // namespace
}  // namespace tarn::gfx
