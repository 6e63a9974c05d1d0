// The quads the OpenGL renderer has been given but not drawn yet: one run of
// quads that share texture, address mode and render state, kept in a
// client-side vertex array and drawn with one glDrawArrays when the run ends.
// The owner ends the run (Flush) before anything that changes what the
// quads would be drawn with or reads what they draw.
#pragma once

#include <memory>

#include "graphics/backend.h"

namespace tarn::gfx {

class GLQuadBatch {
 public:
  // A full run is drawn and the next quad begins another.
  static constexpr int kMaxQuads = 2048;

  GLQuadBatch();

  // Points the vertex arrays of the current context at the batch's storage;
  // again whenever the context is new.
  void Attach();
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
  std::unique_ptr<Quad[]> quads_;
  int count_ = 0;
};

}  // namespace tarn::gfx
