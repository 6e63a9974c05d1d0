// The quad scenes (quad_scene.h) through the software renderer, through the
// OpenGL back end (Mesa's llvmpipe under a private Xvfb) and through bare
// OpenGL on the same context, in one run. Reports quads per second for each.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bare_gl.h"
#include "graphics/render.h"
#include "platform/headless/headless_platform.h"
#include "platform/sdl/sdl_platform.h"
#include "xvfb_display.h"

namespace {

using namespace tarn;
using namespace tarn::gfx;
using bench::QuadScene;

std::vector<QuadScene> Scenes() {
  return {bench::BoxScene(), bench::SpriteScene("sprites: 64x64, textured, tinted, rotated", 64, 1),
          bench::SpriteScene("sprites: 16x16, textured, tinted, rotated", 16, 1),
          bench::SpriteScene("sprites: 64x64, two textures alternating", 64, 2)};
}

double Measure(RenderDevice& device, const QuadScene& scene, double seconds) {
  Backend& backend = *device.GetBackend();
  std::vector<TextureHandle> textures;
  for (int i = 0; i < scene.textures; ++i)
    textures.push_back(backend.CreateTexture(scene.size, scene.size, true, false,
                                             bench::TexturePixels(scene.size, i).data()));
  double rate = bench::QuadRate(
      [&] {
        device.ClearFrame();
        device.BeginScene();
        for (size_t i = 0; i < scene.quads.size(); ++i) {
          Quad quad = scene.quads[i];  // the device may change what it is given
          device.DrawImage(quad, scene.texture[i] < 0 ? 0 : textures[scene.texture[i]], kAddressWrap);
        }
        device.EndScene();
        device.Present();  // waits for the frame to be finished
      },
      seconds);
  for (TextureHandle texture : textures) backend.ReleaseTexture(texture);
  return rate;
}

std::vector<double> MeasureAll(RenderDevice& device, double seconds) {
  std::vector<double> rates;
  for (const QuadScene& scene : Scenes()) rates.push_back(Measure(device, scene, seconds));
  return rates;
}

// The last column, bare OpenGL on the same driver, is the most any renderer
// could draw there; the ratio is the OpenGL back end's share of it.
void Print(const std::vector<double>& sw, const std::vector<double>* gl, const std::vector<double>* bare) {
  printf("%-46s %12s %12s %12s %6s\n", "scene (1000 alpha-blended quads, 800x600)", "software", "OpenGL", "bare OpenGL",
         "ratio");
  std::vector<QuadScene> scenes = Scenes();
  for (size_t i = 0; i < scenes.size(); ++i) {
    printf("%-46s %10.0f/s", scenes[i].name, sw[i]);
    if (gl && bare) printf(" %10.0f/s %10.0f/s %6.2f", (*gl)[i], (*bare)[i], (*gl)[i] / (*bare)[i]);
    printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = argc > 1 ? atof(argv[1]) : 2.0;
  DeviceSetup setup;
  setup.width = setup.gameWidth = bench::kSceneWidth;
  setup.height = setup.gameHeight = bench::kSceneHeight;
  setup.perspective = false;

  Platform::Install(std::make_unique<HeadlessPlatform>(HeadlessOptions(), stderr));
  RenderDevice& device = RenderDevice::Instance();
  device.InitDevice(CreateSoftwareBackend(), setup);
  std::vector<double> software = MeasureAll(device, seconds);
  device.CloseDevice();

  bench::XvfbDisplay xvfb;
  if (!xvfb.ok()) {
    Print(software, nullptr, nullptr);
    printf("OpenGL (llvmpipe): not measured: %s\n", xvfb.error().c_str());
    return 0;
  }
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  auto sdl = std::make_unique<SdlPlatform>();
  WindowRequest request;
  request.width = bench::kSceneWidth;
  request.height = bench::kSceneHeight;
  request.openGL = true;
  if (!sdl->CreateWindow(request) || !sdl->CreateGLContext(false)) {
    Print(software, nullptr, nullptr);
    printf("OpenGL (llvmpipe): not measured: no OpenGL window\n");
    return 0;
  }
  Platform::Install(std::move(sdl));
  std::vector<double> bare;
  for (const QuadScene& scene : Scenes()) bare.push_back(bench::MeasureBareGL(scene, seconds));
  if (!device.InitDevice(CreateOpenGLBackend(), setup)) {
    Print(software, nullptr, nullptr);
    printf("OpenGL (llvmpipe): not measured: the OpenGL back end did not start\n");
    return 0;
  }
  std::vector<double> gl = MeasureAll(device, seconds);
  device.CloseDevice();
  Platform::Install(nullptr);
  Print(software, &gl, &bare);
  return 0;
}
