// Where the lamp sees a point of a head (in the head's seat frame): an orthographic view along the lamp's light
// into the head's tile of the 1,024 × 768 shadow atlas (twelve tiles of 256 × 256, four across, three down), and
// the depth along the light from 0 near the lamp to 1 far from it.
const vec3 kHairLampCentre = vec3(0.0, -2.2, 0.0);
const float kHairLampReach = 5.6;
const float kHairLampDepthReach = 8.0;

vec3 hairLampAxisX() { return normalize(cross(vec3(0.0, 1.0, 0.0), kHairLampLight)); }
vec3 hairLampAxisY() { return cross(kHairLampLight, hairLampAxisX()); }

// x, y: the atlas position 0 to 1; z: the depth.
vec3 hairLampPoint(vec3 point, float head) {
  const vec3 p = point - kHairLampCentre;
  const vec2 inTile = clamp(vec2(dot(p, hairLampAxisX()), dot(p, hairLampAxisY())) / (2.0 * kHairLampReach) + 0.5,
                            0.002, 0.998);
  const float tile = clamp(floor(head + 0.5), 0.0, 11.0);
  const vec2 corner = vec2(mod(tile, 4.0), floor(tile / 4.0));
  const float depth = clamp(0.5 - dot(p, kHairLampLight) / (2.0 * kHairLampDepthReach), 0.0, 1.0);
  return vec3((corner + vec2(inTile.x, 1.0 - inTile.y)) / vec2(4.0, 3.0), depth);
}

// The layers of opacity lie this far apart along the light behind the nearest hair.
const float kHairLayerDepth = 0.5 / (2.0 * kHairLampDepthReach);
