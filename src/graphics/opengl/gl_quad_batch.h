// The quads the OpenGL renderer has been given but not drawn yet: one run of
// quads that share texture, address mode and render state, drawn with one
// draw call when the run ends. The vertices of a run stream through a buffer
// object where the context has what that takes, else they are drawn from a
// client-side vertex array; a short run goes through immediate mode, which
// costs the driver less for a few vertices than a mapping and an array draw.
// The owner ends the run (Flush) before anything that changes what the quads
// would be drawn with or reads what they draw.
#pragma once

#include <memory>

#include "graphics/backend.h"
#include "graphics/opengl/gl_stream_buffer.h"

namespace tarn::gfx {

class GLQuadBatch {
 public:
  // A full run is drawn and the next quad begins another. The owner hands a
  // full run to the driver at once (glFlush): Mesa's software rasteriser then
  // draws it while the game goes on giving quads, which the bound of 512 makes
  // worth more, in the sprite benchmark, than the draw call it adds.
  static constexpr int kMaxQuads = 512;
  // Runs of up to this many quads are drawn in immediate mode.
  static constexpr int kImmediateQuads = 16;

  GLQuadBatch();

  // Sets up the vertex arrays of the current context (again whenever the
  // context is new), streaming when 'buffers' has the entry points.
  void Attach(const GLBufferEntryPoints& buffers);
  // Deletes what Attach made; the context must be current.
  void Release();
  bool Empty() const { return count_ == 0; }
  bool Full() const { return count_ == kMaxQuads; }
  // The caller flushes a full batch first.
  void Append(const Quad& quad) { quads_[count_++] = quad; }
  // Draws the pending quads with the current OpenGL state; true when there
  // were any (one draw call).
  bool Flush();
  // Forgets the pending quads without drawing them.
  void Drop() { count_ = 0; }

 private:
  // The arrays read from 'base': an offset into the bound buffer, or memory.
  static void PointAt(const QuadVertex* base);
  void DrawImmediate(int count) const;
  // False when the driver would not take the vertices.
  bool DrawArrays(int count);

  std::unique_ptr<Quad[]> quads_;
  int count_ = 0;
  GLStreamBuffer stream_;
};

}  // namespace tarn::gfx
