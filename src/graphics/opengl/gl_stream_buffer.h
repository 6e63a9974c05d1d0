// A vertex buffer object that vertices are streamed into: each upload is
// appended behind the last one without waiting for the driver to finish
// drawing from the earlier ones, and when the buffer is full its storage is
// handed back to the driver (orphaned) and writing starts over in a fresh
// one. Needs OpenGL 1.5 buffer objects and ARB_map_buffer_range.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstddef>

namespace tarn::gfx {

struct GLBufferEntryPoints {
  PFNGLGENBUFFERSPROC genBuffers = nullptr;
  PFNGLDELETEBUFFERSPROC deleteBuffers = nullptr;
  PFNGLBINDBUFFERPROC bindBuffer = nullptr;
  PFNGLBUFFERDATAPROC bufferData = nullptr;
  PFNGLMAPBUFFERRANGEPROC mapBufferRange = nullptr;
  PFNGLUNMAPBUFFERPROC unmapBuffer = nullptr;

  bool Complete() const {
    return genBuffers && deleteBuffers && bindBuffer && bufferData && mapBufferRange && unmapBuffer;
  }
};

class GLStreamBuffer {
 public:
  static constexpr size_t kBytes = size_t{4} << 20;

  // Makes the buffer on the current context and leaves it bound as the
  // vertex array buffer; false (and nothing made) without the entry points.
  bool Create(const GLBufferEntryPoints& gl);
  // Deletes the buffer; its context must be current.
  void Release();
  // Forgets the buffer without deleting it: its context is gone.
  void Forget() { buffer_ = 0; }
  bool Ready() const { return buffer_ != 0; }
  // Copies 'bytes' (at most kBytes) into the buffer; the offset they start
  // at, a multiple of 'unit', or -1 when the driver refused the mapping.
  long Append(const void* data, size_t bytes, size_t unit);

 private:
  GLBufferEntryPoints gl_;
  GLuint buffer_ = 0;
  size_t used_ = 0;
};

}  // namespace tarn::gfx
