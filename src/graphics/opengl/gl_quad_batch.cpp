/*
 * Collects quads into a fixed array of kMaxQuads and draws each run with one call when Flush is
 * reached. Attach must run first on every context: it tries to make the stream buffer and points
 * the client vertex, texture and colour arrays either at offset zero of that buffer or at the quad
 * array itself. Flush sends runs of up to kImmediateQuads through immediate mode and longer ones
 * through DrawArrays, which first copies them into the stream buffer when there is one.
 */
#include "graphics/opengl/gl_quad_batch.h"

#include <GL/gl.h>

#include <cstddef>

namespace tarn::gfx {

static_assert(sizeof(QuadVertex) == 9 * sizeof(float), "a QuadVertex is read as nine packed floats");

GLQuadBatch::GLQuadBatch() : quads_(std::make_unique<Quad[]>(kMaxQuads)) {}

void GLQuadBatch::PointAt(const QuadVertex* base) {
  // The vertices are the engine's own, interleaved: x, y, z, u, v, r, g, b, a.
  const GLsizei stride = sizeof(QuadVertex);
  const char* bytes = reinterpret_cast<const char*>(base);
  glVertexPointer(3, GL_FLOAT, stride, bytes + offsetof(QuadVertex, x));
  glTexCoordPointer(2, GL_FLOAT, stride, bytes + offsetof(QuadVertex, u));
  glColorPointer(4, GL_FLOAT, stride, bytes + offsetof(QuadVertex, r));
}

void GLQuadBatch::Attach(const GLBufferEntryPoints& buffers) {
  stream_.Forget();  // one made on an earlier context went with it
  count_ = 0;
  // A null base means offset zero of the bound buffer, so each later array draw picks its vertices
  // through glDrawArrays' first index.
  PointAt(stream_.Create(buffers) ? nullptr : &quads_[0].v[0]);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
}

void GLQuadBatch::Release() {
  stream_.Release();
  count_ = 0;
}

bool GLQuadBatch::Flush() {
  if (count_ == 0) return false;
  const int count = count_;
  // The count is cleared before drawing, so the pending quads are gone even when DrawArrays
  // returns false.
  count_ = 0;
  if (count <= kImmediateQuads) {
    DrawImmediate(count);
    return true;
  }
  return DrawArrays(count);
}

void GLQuadBatch::DrawImmediate(int count) const {
  glBegin(GL_QUADS);
  for (int i = 0; i < count; ++i) {
    for (const QuadVertex& v : quads_[i].v) {
      glTexCoord2f(v.u, v.v);
      glColor4f(v.r, v.g, v.b, v.a);
      glVertex3f(v.x, v.y, v.z);
    }
  }
  glEnd();
}

bool GLQuadBatch::DrawArrays(int count) {
  const GLsizei vertices = count * 4;
  GLint first = 0;
  if (stream_.Ready()) {
    long offset = stream_.Append(quads_.get(), static_cast<size_t>(vertices) * sizeof(QuadVertex), sizeof(QuadVertex));
    if (offset < 0) return false;
    // Append gives a byte offset that is a multiple of the vertex size: with 36-byte vertices,
    // offset 36864 makes the first vertex 1024.
    first = static_cast<GLint>(offset / static_cast<long>(sizeof(QuadVertex)));
  }
  glDrawArrays(GL_QUADS, first, vertices);
  return true;
}

}  // namespace tarn::gfx
