#version 460
// Words set in type: the coverage picture stretched over the quad, tinted with the ink colour and laid over
// what is below (premultiplied). The words are set large and usually drawn much smaller, so each pixel averages
// a grid of samples across its footprint on the words' picture rather than reading one spot of it.
layout(std430, set = 0, binding = 16) readonly buffer LobbyQuad {
  vec4 placement;
  vec4 shape;
  vec4 colour;  // the ink
  vec4 colour2;
  vec4 videoRect;
  vec4 shadow;
} lobbyQuad;
layout(set = 0, binding = 96) uniform texture2D lobbyWords;
layout(set = 0, binding = 160) uniform sampler lobbyLinear;
layout(location = 0) in vec2 quadOffset;
layout(location = 1) in vec2 quadCoordinate;
layout(location = 0) out vec4 colour;

const int kTaps = 4;

void main() {
  const vec2 across = dFdx(quadCoordinate);
  const vec2 down = dFdy(quadCoordinate);
  float sum = 0.0;
  for (int i = 0; i < kTaps; ++i) {
    for (int j = 0; j < kTaps; ++j) {
      const vec2 step = (vec2(i, j) + 0.5) / float(kTaps) - 0.5;
      sum += texture(sampler2D(lobbyWords, lobbyLinear), quadCoordinate + step.x * across + step.y * down).r;
    }
  }
  const float coverage = sum / float(kTaps * kTaps);
  const float alpha = lobbyQuad.colour.a * coverage;
  colour = vec4(lobbyQuad.colour.rgb * alpha, alpha);
}
