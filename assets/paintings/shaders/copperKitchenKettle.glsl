// The copper kettle hung over the kitchen's fire and the chain it hangs by, shared by the scene that traces it at
// rest and the live draw that swings it. Points are in the kettle's frame (its thing's place, unturned); `size` is
// the thing's width, height and depth, `pivot` where the chain meets the crane's arm.
#ifndef COPPER_KITCHEN_KETTLE_GLSL
#define COPPER_KITCHEN_KETTLE_GLSL

// The kettle's middle stands back from its thing's place by nearly half the thing's depth.
float kettleBack(vec3 size) { return -0.45 * size.z; }
float kettleScale(vec3 size) { return size.y / 1.35; }

// A turned belly, a knob on its lid, a spout to the right and a bail handle arching over the lid.
float kettleShape(vec3 p, vec3 size) {
  const float e = kettleScale(size);
  const vec3 q = p - vec3(0.0, 0.0, kettleBack(size));
  const float y = clamp((q.y - 0.34 * e) / (0.28 * e), 0.0, 1.0);
  const float belly = (0.07 + 0.075 * sin(3.1 * (0.2 + 0.75 * y))) * e;
  float d = shapeLathe(q - vec3(0, 0.34 * e, 0), belly, 0.0, 0.28 * e);
  d = min(d, shapeSphere(q - vec3(0, 0.64 * e, 0), 0.018 * e));
  d = shapeSmoothUnion(d, shapeCapsule(q, vec3(0.09, 0.44, 0.0) * e, vec3(0.19, 0.6, 0.0) * e, 0.016 * e), 0.02);
  const float handle = shapeTorus(vec3(q.x, q.z, q.y - 0.62 * e), 0.12 * e, 0.008 * e);
  return min(d, max(handle, 0.62 * e - q.y));
}

// The chain from the handle's top up to the crane's arm.
float kettleChain(vec3 p, vec3 size, vec3 pivot) {
  const float back = kettleBack(size);
  return shapeCapsule(p, vec3(0.0, 0.72 * kettleScale(size), back), vec3(0.0, pivot.y, back), 0.008);
}

#endif
