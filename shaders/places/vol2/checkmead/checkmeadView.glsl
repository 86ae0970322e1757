// A traced pixel's view ray: the pixel's centre moved by the frame's jitter, through the camera's axes, with
// the picture's top row on top.
vec3 viewRay(vec2 pixel) {
  const vec2 traced = meadow.jitterTraced.zw;
  const vec2 at = pixel + meadow.jitterTraced.xy;
  const vec2 ndc = vec2(2.0 * at.x / traced.x - 1.0, 1.0 - 2.0 * at.y / traced.y);
  return meadow.forwardAxis.xyz + ndc.x * meadow.rightSpread.w * meadow.rightSpread.xyz +
         ndc.y * meadow.upTangent.w * meadow.upTangent.xyz;
}

// How far a world point moved on the traced picture since the last frame, in traced pixels.
float pixelsMoved(vec3 world) {
  const vec4 now = meadow.viewProjection * vec4(world, 1.0);
  const vec4 before = meadow.previousViewProjection * vec4(world, 1.0);
  if (now.w <= 1e-4 || before.w <= 1e-4) return 8.0;
  return length((now.xy / now.w - before.xy / before.w) * 0.5 * meadow.jitterTraced.zw);
}
