// The scenes of the quad benchmark: 1000 alpha-blended quads a frame at fixed
// pseudo-random places in 800 x 600, built once, with the textures they use,
// so that the engine's renderers and bare OpenGL draw exactly the same.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "graphics/backend.h"

namespace tarn::bench {

constexpr int kSceneWidth = 800, kSceneHeight = 600, kSceneQuads = 1000;

struct QuadScene {
  const char* name;
  int size;                      // texture side, also the quads' side
  std::vector<gfx::Quad> quads;  // in drawing order
  std::vector<int> texture;      // per quad: index into the scene's textures, -1 for none
  int textures;                  // how many textures the scene has
};

// Box-and-quad: half the quads untextured, none rotated. Sprites: every quad
// textured and turned by its own angle, from one texture or two alternating.
QuadScene BoxScene();
QuadScene SpriteScene(const char* name, int size, int textures);

// The BGRA pixels of texture 'index' of a scene, with varied alpha.
std::vector<uint8_t> TexturePixels(int size, int index);

// Calls frame() (after one untimed call) for about 'seconds'; quads per second.
template <class Frame>
double QuadRate(Frame frame, double seconds) {
  frame();
  auto start = std::chrono::steady_clock::now();
  int frames = 0;
  double elapsed = 0;
  do {
    frame();
    ++frames;
    elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  } while (elapsed < seconds);
  return frames * static_cast<double>(kSceneQuads) / elapsed;
}

}  // namespace tarn::bench
