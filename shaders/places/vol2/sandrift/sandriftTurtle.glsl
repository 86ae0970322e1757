// The 48-byte record the turtle kernel writes for each lane and the trace reads: where the body is and how far
// it reaches, which way it heads, its flippers' stroke and how visible it is, and its size and shade.
struct PlacedTurtle {
  vec4 body;  // centre, radius of a sphere around the whole turtle
  vec4 pose;  // heading (x, z), stroke phase in radians, visibility
  vec4 look;  // half the shell's length, half its width, shade, unused
};
