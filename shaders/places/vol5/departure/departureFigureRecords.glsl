// What the figure passes read: the frame record's eye at slot 0 (only its first floats), the draw's own record
// at slot 2 and the live record of everything that moves at slot 3.

// The shown eye: its position, the point it looks at and the tangent of half its vertical field of view, then
// the picture's aspect.
struct DepartureFrameEye {
  vec4 eye;
  vec4 lookAt;
  float aspect;
};

// The part drawn: whether it has its own set (1) or is the body both figures share (0); the set drawn (its own,
// or the figure a shared part is drawn for); its material; and the mirror plane's axis (-1: not mirrored) and
// offset.
struct DepartureFigureDraw {
  uint own;
  uint set;
  int material;
  int axis;
  float offset;
  uint unused[3];
};

// The figures' body bones in the hall, the four tool frames (figure one's handle and foot, then figure two's),
// the pigeon's body and wing frames, the capsules and the three bounding spheres.
struct DepartureLive {
  vec4 bodies[2 * 16 * 3];
  vec4 tools[4 * 3];
  vec4 bird[5 * 3];
  vec4 capsules[56 * 2];
  vec4 spheres[3];
  uint capsuleCount;
  uint figureOneCapsules;
  uint zero[2];
};

// A point mirrored across an axis plane; axis -1 leaves it.
vec3 departureMirrored(vec3 point, int axis, float offset) {
  if (axis >= 0) point[axis] = 2.0 * offset - point[axis];
  return point;
}

// The fragment passes read the live record too, at the binding they name.
#ifdef DEPARTURE_FIGURE_LIVE_BINDING
layout(std430, set = 0, binding = DEPARTURE_FIGURE_LIVE_BINDING) readonly buffer FigureLive { DepartureLive moving; }
live;
#endif
