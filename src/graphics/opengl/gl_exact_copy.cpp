/*
 * Decides whether a quad under a column-major projection copies texels one for one and, if so,
 * gives the source and destination rectangles. MapCorner projects each corner to viewport pixels
 * and scales its texture coordinates to texels, and Whole requires every value to be a whole
 * number. ExactCopyRects then requires the four corners to form an axis-aligned rectangle whose
 * pixel and texel extents match and lie inside both bounds.
 */
#include "graphics/opengl/gl_exact_copy.h"

#include <cmath>

namespace tarn::gfx {

namespace {

// A value within a small fraction of a whole number, as that number.
bool Whole(double value, int& out) {
  double rounded = std::round(value);
  // The tolerance is 1e-3: 99.9995 becomes 100, but 99.99 fails; NaN fails the negated test, and
  // magnitudes above 1e7 keep the int cast in range.
  if (!(std::fabs(value - rounded) <= 1e-3) || std::fabs(rounded) > 1e7) return false;
  out = static_cast<int>(rounded);
  return true;
}

struct Corner {
  int x = 0, y = 0;  // viewport pixels, bottom-up
  int s = 0, t = 0;  // texels
};

bool MapCorner(const QuadVertex& v, const float* m, int viewportWidth, int viewportHeight, int textureWidth,
               int textureHeight, Corner& out) {
  // Only x, y and w are needed, so the projection's third row is skipped.
  double clipX = m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12];
  double clipY = m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13];
  double clipW = m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15];
  // A corner at or behind w = 0, or with NaN, rules out a copy.
  if (!(clipW > 0)) return false;
  // NDC becomes viewport pixels: -1 maps to 0 and 1 to the width, so 0.5 with width 800 gives 600.
  double x = (clipX / clipW + 1.0) * 0.5 * viewportWidth;
  double y = (clipY / clipW + 1.0) * 0.5 * viewportHeight;
  return Whole(x, out.x) && Whole(y, out.y) && Whole(static_cast<double>(v.u) * textureWidth, out.s) &&
         Whole(static_cast<double>(v.v) * textureHeight, out.t);
}

// The limit is inclusive, because these are rectangle edges, not pixel indices.
bool Within(int a, int b, int limit) { return a >= 0 && b >= 0 && a <= limit && b <= limit; }

}  // namespace

bool ExactCopyRects(const Quad& quad, const float projection[16], int viewportWidth, int viewportHeight,
                    int textureWidth, int textureHeight, CopyRects& out) {
  Corner c[4];  // top-left, top-right, bottom-right, bottom-left as given
  for (int i = 0; i < 4; ++i)
    if (!MapCorner(quad.v[i], projection, viewportWidth, viewportHeight, textureWidth, textureHeight, c[i]))
      return false;
  // An axis-aligned rectangle whose texels run along its sides.
  bool rectangle = c[0].y == c[1].y && c[2].y == c[3].y && c[0].x == c[3].x && c[1].x == c[2].x &&
                   c[0].t == c[1].t && c[2].t == c[3].t && c[0].s == c[3].s && c[1].s == c[2].s;
  if (!rectangle) return false;
  // One texel a pixel, none skipped or repeated.
  if (std::abs(c[1].x - c[0].x) != std::abs(c[1].s - c[0].s) || c[1].x == c[0].x) return false;
  if (std::abs(c[3].y - c[0].y) != std::abs(c[3].t - c[0].t) || c[3].y == c[0].y) return false;
  if (!Within(c[0].x, c[1].x, viewportWidth) || !Within(c[0].y, c[3].y, viewportHeight)) return false;
  if (!Within(c[0].s, c[1].s, textureWidth) || !Within(c[0].t, c[3].t, textureHeight)) return false;
  // Corners are copied in quad order, so a mirrored quad keeps its reversed edges.
  out.srcX0 = c[0].s;
  out.srcX1 = c[1].s;
  out.srcY0 = c[0].t;
  out.srcY1 = c[3].t;
  out.dstX0 = c[0].x;
  out.dstX1 = c[1].x;
  out.dstY0 = c[0].y;
  out.dstY1 = c[3].y;
  return true;
}

}  // namespace tarn::gfx
