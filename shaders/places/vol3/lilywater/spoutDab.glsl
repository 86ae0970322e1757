// One dab of paint on a grid of SPOUT_DAB_GRID over the screen, its size SPOUT_DAB_SPREAD times a cell's: it takes
// the pond picture's colour at its middle and lies along the picture's edges, or across the water like the strokes
// of a painted pond where the picture is smooth; each dab's length, tilt and shade differ a little.
#define SPOUT_FRAME_BINDING 0
#define SPOUT_STATE_BINDING 3
#include "spoutFrame.glsl"
#include "spout.glsl"
layout(set = 0, binding = 32) uniform texture2D pond;
layout(set = 0, binding = 160) uniform sampler linearClamp;
layout(location = 0) out vec2 brush;
layout(location = 1) out vec4 paint;

const vec2 kGrid = SPOUT_DAB_GRID;

float luminance(vec2 at) { return dot(textureLod(sampler2D(pond, linearClamp), at, 0.0).rgb, vec3(0.3, 0.59, 0.11)); }

void main() {
  const vec2 corners[6] = vec2[6](vec2(-1, -1), vec2(1, -1), vec2(1, 1), vec2(-1, -1), vec2(1, 1), vec2(-1, 1));
  brush = corners[gl_VertexIndex % 6];
  const uint dab = uint(gl_InstanceIndex);
  const uint seed = lowbias32(dab * 2654435761u + 0xDAB5u);
  const vec2 cell = vec2(float(dab % uint(kGrid.x)), float(dab / uint(kGrid.x)));
  const vec2 centre = (cell + 0.5 + 0.9 * (vec2(unit24(seed), unit24(seed ^ 0x2Au)) - 0.5)) / kGrid;
  // Three taps: the colour at the middle and its change a dab's width to the right and below.
  const vec3 colour = textureLod(sampler2D(pond, linearClamp), centre, 0.0).rgb;
  const vec2 step = 1.5 / kGrid;
  const float middle = dot(colour, vec3(0.3, 0.59, 0.11));
  const vec2 slope = vec2(luminance(centre + vec2(step.x, 0.0)), luminance(centre + vec2(0.0, step.y))) - middle;
  const vec2 screen = vec2(frame.width, frame.height);
  const float edge = smoothstep(0.005, 0.03, length(slope));
  const vec2 across = normalize(vec2(1.0, 0.35 * (unit24(seed ^ 0x3Bu) - 0.5)));
  const vec2 along = normalize(mix(across, length(slope) > 1e-5 ? normalize(vec2(-slope.y, slope.x)) : across, edge));
  const vec2 cellPixels = screen / kGrid * SPOUT_DAB_SPREAD;
  const float length = cellPixels.x * (1.0 + 0.6 * unit24(seed ^ 0x4Cu)) * (1.0 - 0.3 * edge);
  const float width = cellPixels.y * (0.5 + 0.25 * unit24(seed ^ 0x5Du));
  const vec2 offset = (along * brush.x * length + vec2(-along.y, along.x) * brush.y * width) / screen * 2.0;
  gl_Position = vec4(centre.x * 2.0 - 1.0 + offset.x, 1.0 - centre.y * 2.0 - offset.y, 0.0, 1.0);
  // Each dab mixes its paint a little differently: lighter or darker, warmer or cooler.
  const float shade = 0.8 + 0.4 * unit24(seed ^ 0x6Eu);
  const vec3 warm = vec3(1.1, 1.0, 0.86), cool = vec3(0.88, 1.0, 1.14);
  paint = vec4(colour * shade * (unit24(seed ^ 0x7Fu) < 0.5 ? warm : cool), 0.85);
}
