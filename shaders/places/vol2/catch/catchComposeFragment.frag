#version 460
// The Catch's picture onto the screen: the corner of the main picture the catch pass drew (its share of the
// width and height in the uniform block's scale fields) stretched over the whole screen and brought into range
// with a soft shoulder, so the gems' brightest glints stay white without clipping their colour.
layout(std430, set = 0, binding = 16) readonly buffer FrameBlock { float words[552]; } frame;
layout(std430, set = 0, binding = 18) readonly buffer CatchBlock { vec4 head[5]; } catchBlock;
layout(set = 0, binding = 96) uniform texture2D catchPicture;
layout(set = 0, binding = 160) uniform sampler catchLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() {
  const vec2 scale = vec2(catchBlock.head[0].w, catchBlock.head[1].x);
  const vec2 corner = pictureCoordinate * clamp(scale, vec2(0.01), vec2(1.0));
  const vec3 light = texture(sampler2D(catchPicture, catchLinear), corner).rgb;
  const vec3 eased = light / (1.0 + light);
  const float hot = max(max(light.r, light.g), light.b);
  const vec3 shown = mix(eased, vec3(dot(eased, vec3(0.3333))), smoothstep(3.0, 14.0, hot) * 0.5);
  colour = vec4(shown, 1.0);
}
