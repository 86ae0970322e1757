// A device that draws with the processor runs every instance of a draw through its whole vertex stage on its
// own, which for a card of six corners costs far more than the corners. There the placed leaves and grass blades
// are drawn as one list of triangles instead: the constant is the vertices each takes in the list, and 0 (a
// graphics card) draws them as instances.
#ifndef ORCHARD_LISTED_GLSL
#define ORCHARD_LISTED_GLSL

layout(constant_id = 0) const uint kOrchardListVertices = 0u;

// The placed leaf or blade this vertex belongs to.
uint orchardListedItem() {
  return kOrchardListVertices == 0u ? uint(gl_InstanceIndex) : uint(gl_VertexIndex) / kOrchardListVertices;
}

// The vertex's place in its own leaf's or blade's list.
int orchardListedVertex() {
  return kOrchardListVertices == 0u ? gl_VertexIndex : int(uint(gl_VertexIndex) % kOrchardListVertices);
}

// The corner of a strip drawn listed: its triangles' vertices one after another, triangle t of corners t to t + 2.
int orchardStripCorner() {
  const int v = orchardListedVertex();
  return kOrchardListVertices == 0u ? v : v / 3 + v % 3;
}

#endif
