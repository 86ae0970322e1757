#version 460
#extension GL_GOOGLE_include_directive : require
// The picture on the Delft room's wall: a town seen across a river, its roofs and towers dark against a pale,
// cloud-heavy sky and mirrored below. While music plays it comes alive: the clouds drift over the town, the
// river's ripples run towards the eye and break the town's reflection, and two boats sail across, one each way.
// All of it rides the painted thing's round turn, which goes on only while music is heard and faster as it is
// louder; each move goes a whole number of times round in one turn, so the picture is the same on either side of
// the turn's going over from 1 back to 0.
#include "paintingPainted.glsl"

const float kTau = 6.2831853, kWater = 0.56;

float roofline(float x) {
  const float cell = floor(x * 14.0), inCell = fract(x * 14.0);
  const float high = 0.06 + 0.05 * fract(sin(cell * 12.9898) * 43758.547);
  const float gable = high + 0.03 * (1.0 - abs(inCell - 0.5) * 2.0);
  const float tower = step(0.93, fract(sin(cell * 78.233) * 43758.547)) * step(abs(inCell - 0.5), 0.12) * 0.16;
  return gable + tower;
}

// How much cloud covers the sky at a point, 0..1: banks of crossing waves that drift to the right together.
float cloudCover(vec2 at, float aspect, float turn) {
  const float x = at.x * aspect;
  const float banks = 0.24 * sin(x * 5.0 - kTau * 28.0 * turn + 1.3 * sin(at.y * 9.0 + x * 1.7)) +
                      0.16 * sin(x * 11.0 + at.y * 6.0 - kTau * 60.0 * turn) +
                      0.1 * sin(x * 23.0 - at.y * 13.0 - kTau * 128.0 * turn);
  return smoothstep(-0.1, 0.12, banks) * smoothstep(0.0, 0.2, kWater - at.y);
}

vec3 sky(vec2 at, float aspect, float turn) {
  const vec3 clear = mix(vec3(0.52, 0.62, 0.72), vec3(0.2, 0.32, 0.52), smoothstep(0.45, 0.0, at.y));
  const float cover = cloudCover(at, aspect, turn);
  // The clouds' sunlit tops and their slate-grey undersides, dark and light far apart so that their drift reads
  // on a canvas hung in the room's shade.
  const float lit = smoothstep(0.0, 0.12, cloudCover(at + vec2(0.0, 0.03), aspect, turn) - cover + 0.06);
  return mix(clear, mix(vec3(0.3, 0.31, 0.35), vec3(1.0, 0.97, 0.88), lit), cover);
}

// A boat's hull and sail at a point, `place` its middle along the shore (below 0 or past 1 it is off the
// canvas), `facing` the way it sails: 0 where there is none, else its colour in `paint`.
float boat(vec2 at, float aspect, float place, float facing, out vec3 paint) {
  const vec2 d = vec2((at.x - place) * aspect * facing, at.y - (kWater + 0.08));
  const float hull = step(abs(d.x), 0.035 - 0.5 * max(d.y, 0.0)) * step(0.0, d.y) * step(d.y, 0.018);
  const float sail = step(0.0, -d.y) * step(-d.y, 0.1) * step(-0.03 - 0.3 * (d.y + 0.1), d.x) * step(d.x, 0.008);
  const float mast = step(abs(d.x - 0.01), 0.003) * step(-d.y, 0.11) * step(0.0, -d.y);
  paint = hull > 0.0 ? vec3(0.16, 0.1, 0.07) : mast > 0.0 ? vec3(0.2, 0.14, 0.1) : vec3(0.93, 0.9, 0.8);
  return max(max(hull, sail), mast);
}

vec3 paintedCanvas(vec2 at, float aspect, float turn) {
  const float up = kWater - at.y;
  const vec3 town = mix(vec3(0.28, 0.22, 0.18), vec3(0.5, 0.32, 0.22), step(0.5, fract(at.x * 14.0 + 0.3)));
  vec3 c = sky(at, aspect, turn);
  if (up > 0.0 && up < roofline(at.x)) c = town * (0.7 + 0.3 * smoothstep(0.0, 0.05, up));
  if (up <= 0.0) {
    // Two trains of ripples running towards the eye, that bend the mirrored town and sky aside and catch the
    // light on their crests; two, at their own speeds, so that no pace of the music leaves them seeming still.
    const float x = at.x * aspect;
    const float ripple = 0.6 * sin(at.y * 150.0 - kTau * 80.0 * turn + 2.0 * sin(x * 9.0 - kTau * 3.0 * turn)) +
                         0.4 * sin(at.y * 230.0 + x * 14.0 - kTau * 121.0 * turn);
    const vec2 mirrored = vec2(at.x + 0.012 * ripple, 2.0 * kWater - at.y);
    const vec3 reflected = -up < roofline(mirrored.x) ? town * 0.7 : sky(mirrored, aspect, turn) * 0.8;
    // The crests catch the light in broken dashes, as wind-ruffled water does.
    const float dashes = smoothstep(-0.3, 0.5, sin(x * 31.0 + 6.0 * sin(at.y * 57.0) - kTau * 5.0 * turn));
    // Troughs deep in shadow and crests bright, so that the ripples' run reads from across the room.
    const float crest = smoothstep(0.2, 0.9, ripple) * dashes;
    const vec3 water = mix(reflected, vec3(0.22, 0.28, 0.3), 0.3) * (0.3 + 0.9 * smoothstep(-0.5, 0.5, ripple));
    c = mix(water, vec3(0.95, 0.93, 0.85), 0.85 * crest);
  }
  // Two boats, one each way, sailing on past the canvas's edges before they come round again.
  for (int k = 0; k < 2; ++k) {
    const float facing = k == 0 ? 1.0 : -1.0;
    const float place = k == 0 ? -0.15 + 1.3 * fract(5.0 * turn) : 1.15 - 1.3 * fract(3.0 * turn + 0.4);
    vec3 paint;
    if (boat(at, aspect, place, facing, paint) > 0.0) c = paint;
  }
  const vec2 edge = min(at, 1.0 - at);
  return c * vec3(1.0, 0.95, 0.84) * (0.72 + 0.28 * smoothstep(0.0, 0.1, min(edge.x, edge.y)));
}

void main() { paintedPass(); }
