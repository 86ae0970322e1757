// The picture behind the live things: the baked view lit afresh each frame, the sun's share dimmed where the
// drifting clouds' shadows fall, the haze over the distance, and where no land was met the sky with its clouds
// drifting on the beat. Rows of the new view not yet baked show from the old view.
#include "valleyScene.glsl"
#include "valleyLand.glsl"

layout(set = 0, binding = 96) uniform texture2D viewSun;
layout(set = 0, binding = 97) uniform texture2D viewRest;
layout(set = 0, binding = 98) uniform texture2D oldSun;
layout(set = 0, binding = 99) uniform texture2D oldRest;
layout(set = 0, binding = 160) uniform sampler viewLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

float cloudCover(vec2 at) {
  const vec2 p = (at + cloudDrift()) / 900.0;
  const float n = 0.55 * valleyNoise(p) + 0.3 * valleyNoise(p * 2.3 + 5.1) + 0.15 * valleyNoise(p * 5.1 + 1.7);
#if VALLEY_DAWN
  return smoothstep(0.50, 0.78, n);
#else
  return smoothstep(0.46, 0.74, n);
#endif
}

void main() {
  const vec3 ray = viewRay(pictureCoordinate);
  const float baked = valley.v[2];
  const bool fresh = valley.v[3] <= 0.0 || pictureCoordinate.y * float(textureSize(sampler2D(viewSun, viewLinear), 0).y) < baked;
  const vec4 sun = fresh ? texture(sampler2D(viewSun, viewLinear), pictureCoordinate)
                         : texture(sampler2D(oldSun, viewLinear), pictureCoordinate);
  const vec4 rest = fresh ? texture(sampler2D(viewRest, viewLinear), pictureCoordinate)
                          : texture(sampler2D(oldRest, viewLinear), pictureCoordinate);
  const float cloudHeight = valley.v[10];
  if (rest.a > 0.5 && sun.a > 0.0) {
    const vec3 p = kEye + ray * sun.a;
    // The cloud above the point along the sun's direction casts its shadow on it.
    const vec2 under = p.xz + kTowardSun.xz / max(kTowardSun.y, 0.1) * (cloudHeight - p.y);
    const float shade = 1.0 - 0.65 * cloudCover(under);
    colour = vec4(hazed(sun.rgb * shade + rest.rgb, sun.a), 1.0);
    return;
  }
  vec3 sky = skyColour(ray);
  if (ray.y > 0.002) {
    const float t = (cloudHeight - kEye.y) / ray.y;
    const vec2 at = kEye.xz + ray.xz * t;
    const float cover = cloudCover(at) * (1.0 - smoothstep(9000.0, 30000.0, t));
#if VALLEY_DAWN
    const vec3 cloud = mix(vec3(1.2, 0.62, 0.48), vec3(0.45, 0.36, 0.48), cloudCover(at + 140.0 * kTowardSun.xz));
#else
    const vec3 cloud = mix(vec3(1.15, 1.12, 1.08), vec3(0.62, 0.66, 0.74), cloudCover(at + 140.0 * kTowardSun.xz));
#endif
    sky = mix(sky, hazed(cloud, t * 0.25), cover);
  }
  colour = vec4(sky, 1.0);
}
