/*
 * Builds the benchmark's quad scenes and their texture pixels from a fixed seed. Each call
 * therefore returns the same quads in the same order, so every renderer measured draws identical
 * work.
 */
#include "quad_scene.h"

#include <cmath>
#include <random>

namespace tarn::bench {
namespace {

QuadScene Build(const char* name, int size, int textures, bool sprites) {
  std::mt19937 random(12345);
  // Positions stop size pixels short of the right and bottom edges, so an unrotated quad lies
  // wholly inside the scene; rotated corners can reach past it.
  std::uniform_real_distribution<float> px(0, kSceneWidth - size), py(0, kSceneHeight - size), c(0.2f, 1.0f),
      a(0, 6.2832f);
  QuadScene scene{name, size, {}, {}, textures};
  for (int i = 0; i < kSceneQuads; ++i) {
    float x = px(random), y = py(random), r = c(random), g = c(random), b = c(random);
    float angle = sprites ? a(random) : 0.0f;
    // Each corner is the centre plus its corner direction, turned by angle and scaled by half the
    // side. Unrotated, size 64 at x=100: h=32, cs=32, sn=0, so the corners sit at 100 and 164.
    float h = size * 0.5f, cs = std::cos(angle) * h, sn = std::sin(angle) * h;
    float cx = x + h, cy = y + h;
    const float corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    gfx::Quad q;
    for (int k = 0; k < 4; ++k) {
      float dx = corner[k][0], dy = corner[k][1];
      q.v[k] = {cx + dx * cs - dy * sn, cy + dx * sn + dy * cs, 200, dx > 0 ? 1.0f : 0.0f, dy > 0 ? 1.0f : 0.0f,
                r, g, b, 0.7f};
    }
    scene.quads.push_back(q);
    // Box scene: even quads get -1 and odd ones texture 0. Sprites take i % textures, so two
    // textures alternate 0,1,0,1.
    scene.texture.push_back(!sprites && i % 2 == 0 ? -1 : i % textures);
  }
  return scene;
}

}  // namespace

QuadScene BoxScene() { return Build("box-and-quad: 64x64, half textured, unrotated", 64, 1, false); }

QuadScene SpriteScene(const char* name, int size, int textures) { return Build(name, size, textures, true); }

std::vector<uint8_t> TexturePixels(int size, int index) {
  std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4);
  for (int i = 0; i < size * size; ++i) {
    pixels[i * 4 + 0] = static_cast<uint8_t>(i * (7 + index));
    pixels[i * 4 + 1] = static_cast<uint8_t>(i * 3);
    pixels[i * 4 + 2] = static_cast<uint8_t>(i + index * 90);
    // Alpha climbs from 128 to 255 over each 128 pixels, then starts again.
    pixels[i * 4 + 3] = static_cast<uint8_t>(128 + (i % 128));
  }
  return pixels;
}

}  // namespace tarn::bench
