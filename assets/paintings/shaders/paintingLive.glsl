// What a painting's live fragments share: the row's values and the painting's block, the framing things' places
// in the world, and the camera that sees them as the traced picture does. A live fragment draws its things over
// the picture where they are and leaves every other pixel as it was.
#extension GL_EXT_samplerless_texture_functions : require
#include "filmShoulder.glsl"
layout(std430, set = 0, binding = 17) readonly buffer LiveBytes {
  float values[64];
  vec4 box;   // the moving thing's box in pixels: x0, y0, x1, y1
  vec4 info;  // values given, divisor, the corner of its second box
} live;
layout(std430, set = 0, binding = 18) readonly buffer FrameBlock { vec4 rows[88]; } frame;
// The lamp groups' pictures at the traced size, the first of them at 96: the picture the live things lie on.
layout(set = 0, binding = 96) uniform texture2D groupPictures[16];
#ifdef PAINTING_LIVE_COMPOSED
// A fragment that lights its things as the room around them is lit, or bends what the picture shows beneath them,
// reads the lamp groups' weights as the compose pass does.
layout(std430, set = 0, binding = 16) readonly buffer LiveCompose {
  vec4 head;  // exposure, 1, named groups, group count
  vec4 weights[4];
} liveCompose;
layout(set = 0, binding = 160) uniform sampler liveSampler;
#endif
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

float liveValue(int k) { return k < int(live.info.x) ? live.values[k] : 0.0; }

vec2 liveSize() { return vec2(max(textureSize(groupPictures[0], 0), ivec2(1))); }

// A point given in thing `thing`'s own frame, in world metres.
vec3 thingWorld(int thing, vec3 local) {
  const vec4 place = frame.rows[15 + thing], turn = frame.rows[63 + thing];
  return place.xyz + vec3(local.x * turn.x - local.z * turn.y, local.y, local.x * turn.y + local.z * turn.x);
}
vec3 thingSize(int thing) { return frame.rows[39 + thing].xyz; }

// The picture's point (0..1, y down) of a world point, and its distance along the view in w; w is 0 behind the eye.
vec3 seenAt(vec3 world) {
  const vec3 eye = frame.rows[0].xyz, forward = normalize(frame.rows[1].xyz - eye);
  const float level = max(length(forward.xz), 1e-6);
  const vec3 right = vec3(-forward.z / level, 0.0, forward.x / level);
  const vec3 up = vec3(-forward.x * forward.y / level, level, -forward.z * forward.y / level);
  const float c = cos(frame.rows[1].w), s = sin(frame.rows[1].w);
  const vec3 d = world - eye;
  const float depth = dot(forward, d), halfHeight = frame.rows[0].w;
  if (depth <= 1e-4) return vec3(-10.0, -10.0, 0.0);
  const vec2 size = liveSize();
  const float aspect = size.x / size.y;
  return vec3(0.5 + dot(c * right + s * up, d) / (2.0 * aspect * halfHeight * depth),
              0.5 - dot(c * up - s * right, d) / (2.0 * halfHeight * depth), depth);
}

// Pixels from this pixel to the segment between two picture points.
float pixelsToSegment(vec2 a, vec2 b) {
  const vec2 size = liveSize(), p = pictureCoordinate * size, pa = p - a * size, ba = (b - a) * size;
  const float t = clamp(dot(pa, ba) / max(dot(ba, ba), 1e-6), 0.0, 1.0);
  return length(pa - ba * t);
}

// The share of a pixel `pixel` wide that a strip of half width `halfWidth` covers, seen `distance` from the strip's
// middle line (all three in one unit): a strip thinner than the pixel covers its share of it rather than the whole
// pixel or none, so that a thin line drawn once a pixel stays whole and its edges step no pixel.
float stripCover(float distance, float halfWidth, float pixel) {
  const float p = max(pixel, 1e-6), d = abs(distance);
  return clamp((min(d + 0.5 * p, halfWidth) - max(d - 0.5 * p, -halfWidth)) / p, 0.0, 1.0);
}

// Metres a pixel covers at a distance along the view.
float metresAPixel(float depth) { return 2.0 * frame.rows[0].w * depth / liveSize().y; }

// The view's direction through a picture point (0..1, y down), the inverse of seenAt.
vec3 viewThrough(vec2 at) {
  const vec3 eye = frame.rows[0].xyz, forward = normalize(frame.rows[1].xyz - eye);
  const float level = max(length(forward.xz), 1e-6);
  const vec3 right = vec3(-forward.z / level, 0.0, forward.x / level);
  const vec3 up = vec3(-forward.x * forward.y / level, level, -forward.z * forward.y / level);
  const float c = cos(frame.rows[1].w), s = sin(frame.rows[1].w);
  const vec2 size = liveSize();
  const float a = (at.x - 0.5) * 2.0 * (size.x / size.y) * frame.rows[0].w, b = (0.5 - at.y) * 2.0 * frame.rows[0].w;
  return normalize(forward + a * (c * right + s * up) + b * (c * up - s * right));
}

#ifdef PAINTING_LIVE_COMPOSED
// The light the lamp groups bring to a picture point (0..1, y down), weighed and exposed as the compose pass
// weighs them, before its tone: the named groups share the far light, the free lamps' group adds its own.
vec3 composedLight(vec2 at) {
  const int groups = clamp(int(liveCompose.head.w), 1, 16), named = clamp(int(liveCompose.head.z), 0, groups);
  vec3 hours = vec3(0.0), light = vec3(0.0);
  for (int g = 0; g < groups; ++g) {
    const float weight = liveCompose.weights[g / 4][g % 4];
    if (weight == 0.0) continue;
    const vec3 picture = weight * texture(sampler2D(groupPictures[g], liveSampler), at).rgb;
    if (g < named) {
      hours += picture;
    } else {
      light += picture;
    }
  }
  return (light + hours / float(max(named, 1))) * liveCompose.head.x;
}
#endif
