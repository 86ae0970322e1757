#version 460
// Adds the new, blurred picture (slot 0) onto the dimmed trail at the settle fraction (word 445), so the trail
// follows the nebula with a lag of about half a second.
layout(std430, set = 0, binding = 16) readonly buffer NebulaBlock { float words[552]; } nebula;
layout(set = 0, binding = 96) uniform texture2D newPicture;
layout(set = 0, binding = 160) uniform sampler newLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;
void main() {
  const vec3 picture = texture(sampler2D(newPicture, newLinear), pictureCoordinate).rgb;
  colour = vec4(picture * clamp(nebula.words[445], 0.0, 1.0), 0.0);
}
