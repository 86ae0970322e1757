#version 460
// What the eye sees at a pixel: the placed shape's number plus one (0 where nothing is) and its triangle.
layout(location = 0) flat in uint placedShape;
layout(location = 0) out uint seen;
layout(location = 1) out uint side;

void main() {
  seen = placedShape + 1u;
  side = uint(gl_PrimitiveID);
}
