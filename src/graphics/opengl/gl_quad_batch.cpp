#include "graphics/opengl/gl_quad_batch.h"

#include <GL/gl.h>

#include <cstddef>

namespace tarn::gfx {

static_assert(sizeof(QuadVertex) == 9 * sizeof(float), "a QuadVertex is read as nine packed floats");

GLQuadBatch::GLQuadBatch() : quads_(std::make_unique<Quad[]>(kMaxQuads)) {}

void GLQuadBatch::Attach() {
  // The vertices are the engine's own, interleaved: x, y, z, u, v, r, g, b, a.
  const QuadVertex* first = &quads_[0].v[0];
  const GLsizei stride = sizeof(QuadVertex);
  glVertexPointer(3, GL_FLOAT, stride, &first->x);
  glTexCoordPointer(2, GL_FLOAT, stride, &first->u);
  glColorPointer(4, GL_FLOAT, stride, &first->r);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  count_ = 0;
}

bool GLQuadBatch::Flush() {
  if (count_ == 0) return false;
  glDrawArrays(GL_QUADS, 0, count_ * 4);
  count_ = 0;
  return true;
}

}  // namespace tarn::gfx
