// What the curtain's draws share: the far light at each of the named groups' hours, as the room is traced with
// it, and the square each hour's layer of the cover holds, seen from that light: centred on the curtain's middle,
// its side twice the curtain's larger size and half a metre, and its depth counted away from the light.
#ifndef DUTCH_LACE_CURTAIN_GLSL
#define DUTCH_LACE_CURTAIN_GLSL

const int kCurtain = 6;

vec3 curtainLightWay(vec4 farLight, int hour) {
  const float azimuth = farLight.x + radians(18.0) * float(hour);
  const float elevation = max(farLight.y * (1.0 - 0.09 * float(hour)), radians(3.0));
  return normalize(vec3(cos(elevation) * sin(azimuth), sin(elevation), -cos(elevation) * cos(azimuth)));
}

struct CoverSquare {
  vec3 middle, across, up, light;
  float side;
};
CoverSquare coverSquare(vec4 place, vec4 turn, vec3 size, int hour, vec4 farLight) {
  const vec3 light = curtainLightWay(farLight, hour);
  const vec3 across = normalize(abs(light.y) > 0.99 ? cross(light, vec3(1, 0, 0)) : cross(light, vec3(0, 1, 0)));
  return CoverSquare(place.xyz + vec3(0.0, 0.5 * size.y, 0.0), across, cross(across, light), light,
                     2.0 * max(size.x, size.y) + 0.5);
}

// A world point in the square: where it falls (0..1 each way) and how far behind the square's middle it lies
// as the light sees it, in metres past a side's length in front.
vec3 inCoverSquare(CoverSquare square, vec3 world) {
  const vec3 d = world - square.middle;
  return vec3(dot(d, square.across) / square.side + 0.5, dot(d, square.up) / square.side + 0.5,
              square.side - dot(d, square.light));
}

#endif
