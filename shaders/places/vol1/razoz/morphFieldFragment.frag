#version 460
// Razoz's displacement field: each warp point pulls the sheet within its radius towards its displacement, most
// at its rest place and fading smoothly to nothing at the radius. The field holds the pull in sheet units
// (height 1, width the aspect) in red and green, and how strongly the points hold the texel in blue.
struct WarpPoint {
  float restX, restY, displacementX, displacementY, radius, unused;
};
layout(std430, set = 0, binding = 16) readonly buffer MorphBlock { float words[552]; } morph;
layout(std430, set = 0, binding = 18) readonly buffer Points { WarpPoint points[]; } warp;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

// How far a point's reach of up to 1.6 moves the sheet: a little over a tenth of its height at most.
const float kPull = 0.075;

void main() {
  const float aspect = max(morph.words[6], 0.001);
  const vec2 p = (vec2(pictureCoordinate.x, 1.0 - pictureCoordinate.y) - 0.5) * vec2(aspect, 1.0);
  const int count = clamp(int(morph.words[466]), 0, 14);
  vec2 pull = vec2(0.0);
  float hold = 0.0;
  for (int k = 0; k < count; ++k) {
    const WarpPoint point = warp.points[k];
    const float d = length(p - vec2(point.restX, point.restY)) / max(point.radius, 1e-3);
    const float w = d < 1.0 ? (1.0 - d * d) * (1.0 - d * d) : 0.0;
    pull += w * vec2(point.displacementX, point.displacementY);
    hold += w;
  }
  colour = vec4(pull * kPull, hold, 1.0);
}
