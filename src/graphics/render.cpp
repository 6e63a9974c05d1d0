/*
 * Implements the back-end-independent front of the render device. One instance holds the backend,
 * the window and game sizes, the projection, a cache of the bound texture and address mode, the
 * render states and the draw statistics. InitDevice must succeed before anything reaches a
 * backend; without one, DrawImage still rejects and counts quads but draws nothing. A quad passes
 * the geometry limits, off-screen rejection in the flat projection, recentring in perspective,
 * ring accounting and the half-pixel shift before the backend draws it. Each state setter changes
 * states_ and then pushes the whole set to the backend.
 */
#include "graphics/render.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "diag/log.h"
#include "graphics/image/image.h"
#include "graphics/quad_limits.h"
#include "graphics/render_target.h"
#include "script/args.h"

namespace tarn::gfx {

RenderDevice& RenderDevice::Instance() {
  // A function-local static made on first use; ResetForTests rebuilds it in place rather than
  // replacing the object.
  static RenderDevice device;
  return device;
}

int RenderDevice::MaxTextureSide() const {
  int side = backend_ ? backend_->MaxTextureSide() : 0;
  // A zero or negative answer from the backend also falls back to kMaxImageSide.
  return side > 0 ? side : kMaxImageSide;
}

void RenderDevice::ResetForTests() {
  // CloseDevice runs first so the backend is shut down properly; the assignment alone would only
  // drop it.
  CloseDevice();
  *this = RenderDevice();
}

bool RenderDevice::InitDevice(std::unique_ptr<Backend> backend, const DeviceSetup& setup) {
  bool report = backend && backend->ReportsLifecycle();
  if (report) LogInfo("Initializing D3D...");
  // A null or failing backend returns before any member changes, so a device already open stays as
  // it was.
  if (!backend || !backend->Init(setup.width, setup.height, setup.bit16)) return false;
  backend_ = std::move(backend);
  width_ = setup.width;
  height_ = setup.height;
  gameWidth_ = setup.gameWidth;
  gameHeight_ = setup.gameHeight;
  perspective_ = setup.perspective;
  boundTexture_ = 0;
  addressMode_ = 0;
  quadCount_ = 0;
  // Caches, states and projection are reset only after the new backend is in place, so ApplyStates
  // and SetProjection reach it.
  states_ = RenderStates();
  ApplyStates();
  SetProjection(width_, height_, false);
  sceneOpen_ = false;
  if (report) LogInfo("Initializing D3D - done\n");
  return true;
}

void RenderDevice::CloseDevice() {
  if (!backend_) return;
  bool report = backend_->ReportsLifecycle();
  if (report) LogInfo("Closing D3D... ");
  backend_->Close();
  backend_.reset();
  sceneOpen_ = false;
  boundTexture_ = 0;
  if (!report) return;
  LogInfo("Closing D3D - done\n");
  int total = drawnQuads_ + skippedQuads_;
  // Share of quads skipped: 30 skipped of 120 in total logs 25.0%.
  float share = total > 0 ? static_cast<float>(skippedQuads_ * 100) / static_cast<float>(total) : 0.0f;
  LogInfo("DrawImage - drawn: %d, skipped: %d (%4.1f%%)\n", drawnQuads_, skippedQuads_, share);
}

void RenderDevice::ClearFrame() {
  if (backend_) backend_->Clear();
}

bool RenderDevice::BeginScene() {
  // Opening an open scene succeeds with no change; with no backend no scene opens.
  if (sceneOpen_) return true;
  if (!backend_) return false;
  sceneOpen_ = true;
  return true;
}

bool RenderDevice::EndScene() {
  sceneOpen_ = false;
  return true;
}

bool RenderDevice::BeginFrame() {
  if (!BeginScene()) return false;
  // Drawing into the main render target closes the back buffer's scene until
  // the target ends; the frame is open either way.
  ReturnToFrameTarget();
  return true;
}

void RenderDevice::EndFrame(bool keepAspect) {
  // The main target is ended before it is drawn onto the back buffer, and the scene is closed only
  // after that.
  if (HasMainRenderTarget()) {
    EndRenderTarget();
    DrawMainRenderTarget(keepAspect);
  }
  EndScene();
}

bool RenderDevice::Present() { return backend_ && backend_->Present(); }

void RenderDevice::SetProjection(int width, int height, bool forTarget) {
  const float n = kNearPlane, f = farPlane_;
  // The flip applies only to render targets of a backend that asks for it; it swaps the bottom and
  // top edges.
  bool flip = forTarget && backend_ && backend_->FlipsTargets();
  float m[16] = {};
  if (perspective_) {
    perspectiveActive_ = true;
    targetWidth_ = static_cast<float>(width);
    targetHeight_ = static_cast<float>(height);
    halfWidth_ = targetWidth_ * 0.5f;
    halfHeight_ = targetHeight_ * 0.5f;
    // The near-plane window is the target scaled by near over screen distance, so a sprite at that
    // distance keeps its pixel size: 800 pixels across, near 1 and distance 200 give a window from
    // -2 to 2, and x = 400 at depth 200 lands on 1.
    float s = n / screenDistance_;
    float xr = halfWidth_ * s, yr = halfHeight_ * s;
    float l = -xr, r = xr, b = flip ? -yr : yr, t = flip ? yr : -yr;
    m[0] = 2 * n / (r - l);
    m[5] = 2 * n / (t - b);
    m[8] = (l + r) / (l - r);
    m[9] = (t + b) / (b - t);
    // After the divide by z, depth runs from 0 at the near plane to 1 at the far plane.
    m[10] = f / (f - n);
    m[11] = 1;
    m[14] = n * f / (n - f);
  } else {
    perspectiveActive_ = false;
    float l = 0, r = static_cast<float>(width);
    float b = flip ? 0.0f : static_cast<float>(height), t = flip ? static_cast<float>(height) : 0.0f;
    // With width 800, m[0] is 1/400 and m[12] is -1, so x = 0 maps to -1 and x = 800 to 1;
    // unflipped, y = 0 maps to 1, the top edge.
    m[0] = 2 / (r - l);
    m[5] = 2 / (t - b);
    // Depth 0 at the near plane and 1 at the far plane: n/(f-n) + n/(n-f) is 0.
    m[10] = 1 / (f - n);
    m[12] = (l + r) / (l - r);
    m[13] = (t + b) / (b - t);
    m[14] = n / (n - f);
    m[15] = 1;
  }
  // Kept for Projection() even when no backend takes it.
  std::memcpy(projection_, m, sizeof m);
  if (backend_) backend_->SetProjection(m, width, height);
}

void RenderDevice::SetTextureAddress(int mode) {
  // Only the cached mode changes here; DrawImage and DrawQuadBatch read it, and a texture change
  // may clear it.
  if (mode == addressMode_) return;
  addressMode_ = mode;
}

void RenderDevice::UnbindTexture() { boundTexture_ = 0; }

void RenderDevice::ToTargetCentre(float& x, float& y) const {
  // Only in perspective, whose origin is the target's centre: on an 800x600 target pixel (0,0)
  // becomes (-400,-300).
  if (!perspectiveActive_) return;
  x -= halfWidth_;
  y -= halfHeight_;
}

Rect RenderDevice::ComputeLetterbox(bool keepAspect) const {
  float w = static_cast<float>(width_), h = static_cast<float>(height_);
  float gameAR = static_cast<float>(gameWidth_) / static_cast<float>(gameHeight_);
  float winAR = w / h;
  Rect rect{0, 0, w, h};
  // Ratios within 0.001 count as equal and get no bars.
  if (keepAspect && std::abs(gameAR - winAR) > 0.001f) {
    if (gameAR < winAR) {
      rect.height = h;
      // A wider window gets bars left and right: a 4:3 game in 1920x1080 becomes 1440x1080 at x =
      // 240.
      rect.width = h * gameAR;
    } else {
      rect.width = w;
      rect.height = w / gameAR;
    }
    rect.x = (w - rect.width) * 0.5f;
    rect.y = (h - rect.height) * 0.5f;
  }
  return rect;
}

void RenderDevice::SetPerspectivePlanes(float distance, float farPlane, float& outDistance, float& outFar) {
  // A negative value keeps the current one; a distance below the near plane is raised to it, so
  // 0.5 becomes 1.
  if (distance >= 0) screenDistance_ = std::max(distance, kNearPlane);
  if (farPlane >= 0) farPlane_ = std::max(farPlane, kNearPlane + 1);
  // The far plane never sits before the screen: distance 800 with far 500 makes far 800.
  if (screenDistance_ > farPlane_) farPlane_ = screenDistance_;
  outDistance = screenDistance_;
  outFar = farPlane_;
}

void RenderDevice::DrawImage(Quad& quad, TextureHandle texture, int addressMode) {
  // Not-a-number or absurdly distant geometry is dropped the same way for
  // both back ends, in either projection.
  if (!QuadWithinLimits(quad)) {
    ++skippedQuads_;
    return;
  }
  if (!perspectiveActive_) {
    // Bounding box of the four vertices in target pixels.
    float minX = quad.v[0].x, maxX = minX, minY = quad.v[0].y, maxY = minY;
    for (const QuadVertex& v : quad.v) {
      minX = std::min(minX, v.x);
      maxX = std::max(maxX, v.x);
      minY = std::min(minY, v.y);
      maxY = std::max(maxY, v.y);
    }
    // A one-pixel margin: a 640-wide game drops a quad starting at x = 641 but keeps one starting
    // at 640.5, and one ending at -1 is still kept.
    if (maxX < -1 || maxY < -1 || minX >= static_cast<float>(gameWidth_) + 1 ||
        minY >= static_cast<float>(gameHeight_) + 1) {
      ++skippedQuads_;
      return;
    }
  }
  // Counted before the backend check, so the statistics run even with no backend.
  ++drawnQuads_;
  for (QuadVertex& v : quad.v) ToTargetCentre(v.x, v.y);
  if (!backend_) return;
  // The vertex ring: quads are appended, and the ring starts over (a
  // discard) when the next quad does not fit.
  if (quadCount_ + 4 > kRingVertices) {
    quadCount_ = 0;
    ++discards_;
  }
  // The shift comes after recentring, so it applies in either projection.
  if (backend_->HalfPixelOffset()) {
    for (QuadVertex& v : quad.v) {
      v.x -= 0.5f;
      v.y -= 0.5f;
    }
  }
  if (texture != boundTexture_) {
    boundTexture_ = texture;
    // For a backend whose address mode belongs to the texture, a new texture clears the cached
    // mode so it no longer claims the old setting.
    if (backend_->AddressModePerTexture()) addressMode_ = 0;
  }
  SetTextureAddress(addressMode);
  backend_->Draw(quad, texture, addressMode);
  quadCount_ += 4;
}

void RenderDevice::DrawQuadBatch(Quad* quads, int count, TextureHandle texture) {
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    if (!QuadWithinLimits(quads[i])) continue;
    // Kept quads move forward in order; entries past 'kept' are left as they were.
    if (kept != i) quads[kept] = quads[i];
    ++kept;
  }
  if (!backend_ || kept == 0) return;
  if (backend_->HalfPixelOffset()) {
    for (int i = 0; i < kept; ++i) {
      for (QuadVertex& v : quads[i].v) {
        v.x -= 0.5f;
        v.y -= 0.5f;
      }
    }
  }
  if (texture != boundTexture_) {
    boundTexture_ = texture;
    if (backend_->AddressModePerTexture()) addressMode_ = 0;
  }
  // A cleared or never-set mode (0) draws with wrap.
  int mode = addressMode_ != 0 ? addressMode_ : kAddressWrap;
  SetTextureAddress(mode);
  backend_->DrawBatch(quads, kept, texture, mode);
}

void RenderDevice::CountDrawnPolys(int polys, double area) {
  drawnPolysCount_ += polys;
  // Huge or NaN areas must not overflow the frame's total.
  double total = static_cast<double>(drawnPolysSize_) + (std::isnan(area) ? 0.0 : std::trunc(area));
  drawnPolysSize_ = args::ToInteger(total);
}

void RenderDevice::ResetDrawnPolys() {
  drawnPolysCount_ = 0;
  drawnPolysSize_ = 0;
  drawCallsBase_ = backend_ ? backend_->DrawCalls() : 0;
}

int32_t RenderDevice::DrawCallsCount() const {
  int64_t calls = backend_ ? backend_->DrawCalls() : 0;
  // A back end started again since the reset counts from zero.
  if (calls >= drawCallsBase_) calls -= drawCallsBase_;
  // Capped so a long-running count still fits int32.
  return static_cast<int32_t>(std::min<int64_t>(calls, INT32_MAX));
}

void RenderDevice::DrawDebugText(float x, float y, const std::string& text, uint32_t argb) {
  if (backend_) backend_->DrawDebugText(args::ToInteger(x), args::ToInteger(y), text, argb);
}

int RenderDevice::MeasureDebugText(const std::string& text) {
  return backend_ && backend_->HasDebugFont() ? backend_->MeasureDebugText(text) : 0;
}

int RenderDevice::DebugFontHeight() const { return backend_ ? backend_->DebugFontHeight() : 0; }

void RenderDevice::ApplyStates() {
  if (backend_) backend_->SetStates(states_);
}

void RenderDevice::SetBlendMode(int mode) {
  static const struct {
    int src, dst;
    bool on;
    int op;
  } kPresets[] = {
      {kBlendOne, kBlendZero, false, kOpAdd},     {kBlendSrcAlpha, kBlendInvSrcAlpha, true, kOpAdd},
      {kBlendSrcAlpha, kBlendOne, true, kOpAdd},  {kBlendOne, kBlendOne, true, kOpAdd},
      {kBlendOne, kBlendOne, true, kOpMax},
  };
  // An out-of-range mode takes preset 1, the source-alpha blend.
  if (mode < 0 || mode > 4) mode = 1;
  states_.srcBlend = kPresets[mode].src;
  states_.dstBlend = kPresets[mode].dst;
  states_.blendEnabled = kPresets[mode].on;
  states_.blendOp = kPresets[mode].op;
  ApplyStates();
}

void RenderDevice::SetBlendFactors(int src, int dst) {
  // A factor given as "keep" keeps its value, unless the back end sets both
  // factors at once: then it reads as ONE.
  bool together = backend_ && backend_->SetsBlendFactorsTogether();
  // With factors set together, "keep" for the source while the destination is given sets the
  // source to ONE rather than leaving it.
  if (src != kBlendKeep) states_.srcBlend = src;
  else if (together) states_.srcBlend = kBlendOne;
  if (dst != kBlendKeep) states_.dstBlend = dst;
  else if (together) states_.dstBlend = kBlendOne;
  ApplyStates();
}

void RenderDevice::SetBlendOp(int op) {
  states_.blendOp = op;
  ApplyStates();
}

void RenderDevice::SetColourMask(bool r, bool g, bool b, bool a) {
  states_.colourMask[0] = r;
  states_.colourMask[1] = g;
  states_.colourMask[2] = b;
  states_.colourMask[3] = a;
  ApplyStates();
}

void RenderDevice::SetAlphaTest(int func, int ref) {
  states_.alphaFunc = func;
  states_.alphaRef = ref;
  ApplyStates();
}

void RenderDevice::SetCullMode(int mode) {
  // Any mode other than back or front disables culling.
  states_.cullMode = mode == kCullBack || mode == kCullFront ? mode : kCullNone;
  ApplyStates();
}

int LookupName(const char* name, NameTable table) {
  static const char* const kFactors[] = {"ZERO",        "ONE",       "SRCCOLOR",     "INVSRCCOLOR",
                                         "SRCALPHA",    "INVSRCALPHA", "DESTALPHA",  "INVDESTALPHA",
                                         "DESTCOLOR",   "INVDESTCOLOR"};
  static const char* const kCompare[] = {"NEVER",   "LESS",     "EQUAL",        "LESSEQUAL",
                                         "GREATER", "NOTEQUAL", "GREATEREQUAL", "ALWAYS"};
  static const char* const kCull[] = {"NONE", "BACK", "FRONT"};
  const char* const* names = table == NameTable::BlendFactors ? kFactors : table == NameTable::CompareFuncs ? kCompare : kCull;
  int count = table == NameTable::BlendFactors ? 10 : table == NameTable::CompareFuncs ? 8 : 3;
  int notFound = table == NameTable::BlendFactors ? kBlendKeep
                 : table == NameTable::CompareFuncs ? static_cast<int>(kAlways)
                                                    : static_cast<int>(kCullNone);
  // Blend factors and cull modes number from 1, compare functions from 0: "srcalpha" gives 5,
  // "never" 0, "back" 2.
  int base = table == NameTable::CompareFuncs ? 0 : 1;
  if (!name) return notFound;
  // Names are at most 39 characters; a longer one is not found.
  size_t length = std::strlen(name);
  // At most 39 characters, so the upper-case copy and its terminator fit the 40-byte buffer.
  if (length > 39) return notFound;
  char upper[40];
  // The loop runs through the terminator so 'upper' ends where the name does; matching ignores
  // case.
  for (size_t i = 0; i <= length; ++i) upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
  for (int i = 0; i < count; ++i)
    if (std::strcmp(upper, names[i]) == 0) return i + base;
  return notFound;
}

}  // namespace tarn::gfx
