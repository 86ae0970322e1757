// The 80-byte view of the fire-live kernel and the embers' streaks, at the binding the includer chooses through
// CAMPING_VIEW_BINDING, and the camera's projection of a point to the view's pixels.
layout(std430, set = 0, binding = CAMPING_VIEW_BINDING) readonly buffer CampingViewBlock {
  uvec4 sizeFrame;     // width, height, frame index, 1
  vec4 eyeFov;         // eye, vertical field of view in degrees
  vec4 target;         // target, 0
  vec4 constants;      // 3, 12, 0.6, 0
  vec2 jitter;         // this frame's trace jitter plus a half
  float one;
  float pixelScale;    // pixels of a nominal 480-row picture's pixel, times 1.5
} view;

struct CameraBasis {
  vec3 forward, right, up;
  float tanHalf, aspect;
};

CameraBasis cameraBasis() {
  CameraBasis b;
  b.forward = normalize(view.target.xyz - view.eyeFov.xyz);
  const float k = sqrt(b.forward.x * b.forward.x + b.forward.z * b.forward.z);
  b.right = vec3(b.forward.z, 0.0, -b.forward.x) / k;
  b.up = vec3(-b.forward.y * b.forward.x, k * k, -b.forward.y * b.forward.z) / k;
  b.tanHalf = tan(radians(view.eyeFov.w) * 0.5);
  b.aspect = float(view.sizeFrame.x) / float(view.sizeFrame.y);
  return b;
}

// A world point in the view's pixels (x right, y down) and its depth along the view.
vec3 toPixels(CameraBasis b, vec3 p) {
  const vec3 d = p - view.eyeFov.xyz;
  const float depth = dot(d, b.forward);
  const vec2 size = vec2(view.sizeFrame.xy);
  return vec3((1.0 + dot(d, b.right) / (depth * b.aspect * b.tanHalf)) * 0.5 * size.x,
              (1.0 - dot(d, b.up) / (depth * b.tanHalf)) * 0.5 * size.y, depth);
}

// The world ray through a pixel position.
vec3 rayThrough(CameraBasis b, vec2 pixel) {
  const vec2 size = vec2(view.sizeFrame.xy);
  const vec2 ndc = vec2(2.0 * pixel.x / size.x - 1.0, 1.0 - 2.0 * pixel.y / size.y);
  return normalize(b.forward + ndc.x * b.aspect * b.tanHalf * b.right + ndc.y * b.tanHalf * b.up);
}
