#include "graphics/opengl/gl_stream_buffer.h"

#include <cstring>

namespace tarn::gfx {

bool GLStreamBuffer::Create(const GLBufferEntryPoints& gl) {
  buffer_ = 0;
  if (!gl.Complete()) return false;
  gl_ = gl;
  gl_.genBuffers(1, &buffer_);
  if (buffer_ == 0) return false;
  gl_.bindBuffer(GL_ARRAY_BUFFER, buffer_);
  gl_.bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kBytes), nullptr, GL_STREAM_DRAW);
  used_ = 0;
  return true;
}

void GLStreamBuffer::Release() {
  if (buffer_ == 0) return;
  gl_.bindBuffer(GL_ARRAY_BUFFER, 0);
  gl_.deleteBuffers(1, &buffer_);
  buffer_ = 0;
}

long GLStreamBuffer::Append(const void* data, size_t bytes, size_t unit) {
  size_t start = (used_ + unit - 1) / unit * unit;
  if (start + bytes > kBytes) {
    // Fresh storage: the driver keeps the old one until it has drawn from it.
    gl_.bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kBytes), nullptr, GL_STREAM_DRAW);
    start = 0;
  }
  // Nothing drawn so far reads this range, so there is nothing to wait for.
  void* target = gl_.mapBufferRange(GL_ARRAY_BUFFER, static_cast<GLintptr>(start), static_cast<GLsizeiptr>(bytes),
                                    GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
  if (!target) return -1;
  std::memcpy(target, data, bytes);
  gl_.unmapBuffer(GL_ARRAY_BUFFER);
  used_ = start + bytes;
  return static_cast<long>(start);
}

}  // namespace tarn::gfx
