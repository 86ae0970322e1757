// What the cranberry harvest's shaders share: the block (read by float index), the view from an eye 0.8 m over
// the water whose picture reaches 0.2611559 above the horizon and 0.5068441 below it, and the ring map's layout
// along the water's depth.
layout(std430, set = 0, binding = 16) readonly buffer CranberryBlock { float words[]; } bog;

float word(int index) { return bog.words[index]; }
vec3 word3(int index) { return vec3(word(index), word(index + 1), word(index + 2)); }
vec4 word4(int index) { return vec4(word3(index), word(index + 3)); }

const float kEyeHeight = 0.8;
const float kViewTop = 0.2611559;
const float kViewSlope = 0.384;

vec2 pictureSize() { return vec2(word(0), word(1)); }
float viewHalf() { return word(3); }
int ringCount() { return int(word(19)); }
vec2 mapSize() { return vec2(word(24), word(25)); }
float mapReach() { return word(26); }
float mapNear() { return word(27); }
float mapScale() { return word(28); }

// The ray through a picture coordinate (0, 0 top left), not normalised: z is 1.
vec3 viewRay(vec2 pictureCoordinate) {
  return vec3((pictureCoordinate.x * 2.0 - 1.0) * viewHalf(), kViewTop - pictureCoordinate.y * 2.0 * kViewSlope, 1.0);
}

// The ring map's rows are even in the angle of the slope below the horizon, as scaled by the map's scale.
float mapSpan() { return atan(0.6691585 / mapScale()) - atan(mapNear() / mapScale()); }

vec2 mapCoordinateOf(vec2 waterPoint) {
  const float slope = kEyeHeight / waterPoint.y;
  const float row = (atan(slope / mapScale()) - atan(mapNear() / mapScale())) / mapSpan();
  return vec2((waterPoint.x / waterPoint.y / mapReach() + 1.0) * 0.5, row);
}

vec2 waterPointOf(vec2 mapCoordinate) {
  const float angle = atan(mapNear() / mapScale()) + mapCoordinate.y * mapSpan();
  const float depth = kEyeHeight / (mapScale() * tan(angle));
  return vec2((mapCoordinate.x * 2.0 - 1.0) * mapReach() * depth, depth);
}

#include "valueNoise.glsl"

