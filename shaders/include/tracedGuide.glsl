// A traced place's smoothing guide taken as the mean of four points spread over its pixel rather than at its
// centre alone: a pixel an edge crosses then guides as the blend of both sides, so the smoothing keeps the
// film's softened edge instead of cutting it back to the pixel grid, which a small traced picture stretched to
// the screen shows as steps. The including shader defines `vec4 guideAt(vec2 picturePoint)` first.
#ifndef TRACED_GUIDE_GLSL
#define TRACED_GUIDE_GLSL

vec4 tracedGuideOverPixel(vec2 size) {
  const vec2 offsets[4] = vec2[4](vec2(0.375, 0.125), vec2(0.875, 0.375), vec2(0.625, 0.875), vec2(0.125, 0.625));
  vec4 sum = vec4(0.0);
  for (int k = 0; k < 4; ++k) sum += guideAt((floor(gl_FragCoord.xy) + offsets[k]) / size);
  return sum * 0.25;
}

#endif
