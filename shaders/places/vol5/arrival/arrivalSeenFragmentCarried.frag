#version 460
// What the eye sees at a pixel, with the triangle's number carried from the vertex function.
layout(location = 0) flat in uint placedShape;
layout(location = 1) flat in uint triangle;
layout(location = 0) out uint seen;
layout(location = 1) out uint side;

void main() {
  seen = placedShape + 1u;
  side = triangle;
}
