// A scene drawn with bare OpenGL: what the driver itself can do, with none of
// a renderer's work. The quads go from one client-side array, one draw call
// per run of quads with the same texture (the fewest that keep the drawing
// order), alpha-blended, linearly filtered, straight into the window; each
// frame is cleared first and presented after, as the quad benchmark's frames
// are. The context's window must be current; the state is set here.
#pragma once

#include "quad_scene.h"

namespace tarn::bench {

// Quads per second over about 'seconds'.
double MeasureBareGL(const QuadScene& scene, double seconds);

}  // namespace tarn::bench
