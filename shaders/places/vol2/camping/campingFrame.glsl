// The 88-byte frame block of the fire frame and the final picture, at CAMPING_FRAME_BINDING.
layout(std430, set = 0, binding = CAMPING_FRAME_BINDING) readonly buffer CampingFrameBlock {
  float gustA[3];
  float gustB[3];
  float gustRise;
  float gustEnvelope;
  float pixelAngle;
  float fireRectAt[4];      // x0, y0, x1, y1 of the traced frame in the picture
  float traceStretchAt[2];  // full over traced size
  float jitterAt[2];        // the trace jitter plus a half
  float herdRectAt[4];      // x0, y0, x1, y1 of the herd's picture
  float reserved;
} frame;

// The block's vectors sit at offsets a vector cannot start at, so they are kept as floats and gathered here.
vec4 fireRect() { return vec4(frame.fireRectAt[0], frame.fireRectAt[1], frame.fireRectAt[2], frame.fireRectAt[3]); }
vec2 traceStretch() { return vec2(frame.traceStretchAt[0], frame.traceStretchAt[1]); }
vec2 traceJitter() { return vec2(frame.jitterAt[0], frame.jitterAt[1]); }
vec4 herdRect() { return vec4(frame.herdRectAt[0], frame.herdRectAt[1], frame.herdRectAt[2], frame.herdRectAt[3]); }

// The backdrop at a picture position: the plain night plus the fire's light at its present strength.
vec3 backdropAt(texture2D plain, texture2D lit, sampler smp, vec2 pixel, float lightScale) {
  const vec2 size = vec2(textureSize(plain, 0));
  const vec2 at = pixel / size;
  return texture(sampler2D(plain, smp), at).rgb + 0.5 * lightScale * texture(sampler2D(lit, smp), at).rgb;
}
