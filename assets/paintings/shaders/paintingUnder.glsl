// What the picture shows under a live draw, worked out again from the lamp groups' pictures as the compose pass
// weighs, sums and tones them. A live draw is laid over the picture without blending: with this it can lay a thin
// thing (smoke, steam) over what is there in part, or move a piece of the traced picture (a swinging kettle) and
// fill what the piece leaves with what lay beside it. Include after paintingLive.glsl.
layout(std430, set = 0, binding = 16) readonly buffer ComposeUniforms {
  vec4 head;  // exposure, 1, named groups, group count
  vec4 weights[4];
} under;

vec3 underTexel(ivec2 at) {
  const ivec2 size = textureSize(groupPictures[0], 0);
  const ivec2 texel = clamp(at, ivec2(0), size - 1);
  const int groups = clamp(int(under.head.w), 1, 16), named = clamp(int(under.head.z), 0, groups);
  vec3 hours = vec3(0.0), light = vec3(0.0);
  for (int g = 0; g < groups; ++g) {
    const float weight = under.weights[g / 4][g % 4];
    if (weight == 0.0) continue;
    const vec3 picture = weight * texelFetch(groupPictures[g], texel, 0).rgb;
    if (g < named) {
      hours += picture;
    } else {
      light += picture;
    }
  }
  light = (light + hours / float(max(named, 1))) * under.head.x;
  return filmShoulder(light);
}

// The picture under a point (0..1, y down), filtered between its four nearest pixels.
vec3 pictureUnder(vec2 at) {
  const vec2 p = at * liveSize() - 0.5;
  const ivec2 low = ivec2(floor(p));
  const vec2 f = p - vec2(low);
  const vec3 top = mix(underTexel(low), underTexel(low + ivec2(1, 0)), f.x);
  const vec3 bottom = mix(underTexel(low + ivec2(0, 1)), underTexel(low + ivec2(1, 1)), f.x);
  return mix(top, bottom, f.y);
}

// A cover (premultiplied colour and its share, 0..1) laid over the picture. Drawn smaller, the pass that enlarges
// the live draws lays it by its share; drawn at the picture's size it is laid here, over the picture under it.
vec4 laidOver(vec4 cover) {
  if (live.info.y > 1.5) return cover;
  return vec4(cover.rgb + pictureUnder(pictureCoordinate) * (1.0 - cover.a), 1.0);
}
