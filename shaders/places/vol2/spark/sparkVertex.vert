#version 460
// One sprite of the Spark a quad: six corners round the sprite's centre. The net's units put the picture's
// height from -1 at the bottom to +1 at the top and its width from -aspect to +aspect. The quad reaches well
// past the sprite's size, for the glow round its hot core.
struct SparkSprite {
  vec2 position;
  float size;
  float opacity;
  vec3 colour;
  float mark;
};
layout(std430, set = 0, binding = 0) readonly buffer FrameBlock { float words[552]; } frame;
layout(std430, set = 0, binding = 2) readonly buffer Sprites { SparkSprite sprites[]; } spark;
// Across the quad in units of the sprite's size, (0, 0) at its centre.
layout(location = 0) out vec2 spriteOffset;
layout(location = 1) flat out vec4 spriteColour;  // colour, opacity
layout(location = 2) flat out float spriteMark;

const float kReach = 5.0;  // the quad's half side, in sprite sizes

void main() {
  const vec2 corners[6] = vec2[6](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(1.0, 1.0),
                                  vec2(-1.0, -1.0), vec2(1.0, 1.0), vec2(-1.0, 1.0));
  const SparkSprite sprite = spark.sprites[gl_InstanceIndex];
  const float aspect = max(frame.words[6], 1e-3);
  const float reach = kReach * (1.0 + 1.5 * sprite.mark);
  const vec2 corner = corners[gl_VertexIndex % 6];
  const vec2 point = sprite.position + corner * sprite.size * reach;
  gl_Position = vec4(point.x / aspect, point.y, 0.0, 1.0);
  spriteOffset = corner * reach;
  spriteColour = vec4(sprite.colour, sprite.opacity);
  spriteMark = sprite.mark;
}
