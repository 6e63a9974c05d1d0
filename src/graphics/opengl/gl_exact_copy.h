// Whether a textured quad lands on the screen texel for pixel: axis-aligned,
// unscaled, on whole pixels and whole texels. Such a quad shows its texels
// unchanged, so a framebuffer copy can stand in for drawing it.
#pragma once

#include "graphics/backend.h"

namespace tarn::gfx {

// Rectangles in OpenGL's bottom-up coordinates: the source in texels of the
// texture (a render target's framebuffer), the destination in viewport
// pixels. Corners in the order glBlitFramebuffer takes them, so a mirrored
// quad gives a mirrored copy.
struct CopyRects {
  int srcX0 = 0, srcY0 = 0, srcX1 = 0, srcY1 = 0;
  int dstX0 = 0, dstY0 = 0, dstX1 = 0, dstY1 = 0;
};

// 'projection' as loaded with glLoadMatrixf (column-major), the model-view
// matrix being the identity. False unless every texel maps to exactly one
// pixel inside the viewport and the texture.
bool ExactCopyRects(const Quad& quad, const float projection[16], int viewportWidth, int viewportHeight,
                    int textureWidth, int textureHeight, CopyRects& out);

}  // namespace tarn::gfx
