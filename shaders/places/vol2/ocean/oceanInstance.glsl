// One animal or bird as the Sea's processor side writes it, 112 bytes.
struct OceanInstance {
  mat4 model;
  vec3 body;
  float shape;  // 0 fish, 1 dolphin, 2 orca, 3 cormorant, 4 buoy
  vec3 second;
  float size;
  float bend;   // the body's wiggle
  float fade;   // how wet it still is from the water, 1 just out
  float wing;   // how far the wings are open
  float flap;   // the wing beat's phase
};

struct BakedVertex {
  vec4 position;
  vec4 normal;
};
