/*
 * Measures how fast the driver draws a QuadScene with plain fixed-function OpenGL on the current
 * context. MeasureBareGL uploads the scene's textures and sets projection, blending and
 * client-side vertex arrays once. It then times frames that clear, draw the quads run by run and
 * swap the current SDL window. Afterwards it disables the arrays and deletes the textures. The
 * arrays point straight into scene.quads, so the scene must stay alive and unchanged while it is
 * measured.
 */
#include "bare_gl.h"

#include <GL/gl.h>
#include <SDL2/SDL.h>

#include <cstddef>

namespace tarn::bench {
namespace {

// Names come back in index order, so names[i] is the texture that scene.texture calls i.
std::vector<GLuint> UploadTextures(const QuadScene& scene) {
  std::vector<GLuint> names(static_cast<size_t>(scene.textures));
  glGenTextures(scene.textures, names.data());
  for (int i = 0; i < scene.textures; ++i) {
    glBindTexture(GL_TEXTURE_2D, names[i]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    std::vector<uint8_t> pixels = TexturePixels(scene.size, i);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, scene.size, scene.size, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
  }
  return names;
}

void SetUpState(const QuadScene& scene) {
  glViewport(0, 0, kSceneWidth, kSceneHeight);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Bottom and top are swapped so y grows downwards in pixel units: a vertex at (0,0) lands in the
  // window's top-left corner.
  glOrtho(0, kSceneWidth, kSceneHeight, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_ALPHA_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glClearColor(0, 0, 0, 0);
  // x and y only: the quads' z is the engine's depth, not clip space.
  const GLsizei stride = sizeof(gfx::QuadVertex);
  const char* base = reinterpret_cast<const char*>(scene.quads.data());
  glVertexPointer(2, GL_FLOAT, stride, base + offsetof(gfx::QuadVertex, x));
  glTexCoordPointer(2, GL_FLOAT, stride, base + offsetof(gfx::QuadVertex, u));
  glColorPointer(4, GL_FLOAT, stride, base + offsetof(gfx::QuadVertex, r));
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
}

// Consecutive quads with the same index form one run and one glDrawArrays of four vertices per
// quad; index -1 draws untextured. In a one-texture sprite scene all 1000 quads make one call,
// glDrawArrays(GL_QUADS, 0, 4000). In the box scene and the two-texture scene the index changes
// every quad, giving 1000 calls.
void DrawRuns(const QuadScene& scene, const std::vector<GLuint>& names) {
  const int count = static_cast<int>(scene.quads.size());
  for (int first = 0; first < count;) {
    int texture = scene.texture[first];
    int end = first + 1;
    while (end < count && scene.texture[end] == texture) ++end;
    if (texture < 0) {
      glDisable(GL_TEXTURE_2D);
    } else {
      glEnable(GL_TEXTURE_2D);
      glBindTexture(GL_TEXTURE_2D, names[texture]);
    }
    glDrawArrays(GL_QUADS, first * 4, (end - first) * 4);
    first = end;
  }
}

}  // namespace

double MeasureBareGL(const QuadScene& scene, double seconds) {
  std::vector<GLuint> names = UploadTextures(scene);
  SetUpState(scene);
  double rate = QuadRate(
      [&] {
        glClear(GL_COLOR_BUFFER_BIT);
        DrawRuns(scene, names);
        SDL_GL_SwapWindow(SDL_GL_GetCurrentWindow());
      },
      seconds);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  glDeleteTextures(scene.textures, names.data());
  return rate;
}

}  // namespace tarn::bench
