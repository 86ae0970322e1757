#version 460
// The flock picture from the birds' coverage: a three-by-three gather, weighted to the pixel itself, of the splatted darkness turned into
// how much of the pixel the flock hides (alpha), over the sky's darkest blue where no bird flies. Thin edges
// stay grey and the dense core goes fully black, as a murmuration does against the light.
layout(std430, set = 0, binding = 26) readonly buffer Coverage { uint amounts[]; } coverage;
layout(std430, set = 0, binding = 27) readonly buffer Size { uvec2 size; } picture;
layout(std430, set = 0, binding = 28) readonly buffer NoBird { vec4 colour; } noBird;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

float amountAt(ivec2 at) {
  const ivec2 size = ivec2(picture.size);
  const ivec2 inside = clamp(at, ivec2(0), size - 1);
  return float(coverage.amounts[inside.y * size.x + inside.x]) / 256.0;
}

void main() {
  const ivec2 at = ivec2(gl_FragCoord.xy);
  float gathered = 8.0 * amountAt(at);
  gathered += 1.5 * (amountAt(at + ivec2(1, 0)) + amountAt(at - ivec2(1, 0)) + amountAt(at + ivec2(0, 1)) +
                     amountAt(at - ivec2(0, 1)));
  gathered += 0.5 * (amountAt(at + ivec2(1, 1)) + amountAt(at - ivec2(1, 1)) + amountAt(at + ivec2(1, -1)) +
                     amountAt(at + ivec2(-1, 1)));
  const float hidden = 1.0 - exp(-gathered / 16.0 * 3.0);
  colour = vec4(noBird.colour.rgb * (1.0 - hidden), hidden);
}
