// The hearth's view as its draws read it (128 bytes), the eye's ray through a picture point, and the fire's
// colours from the table. The block's binding is the including shader's.
struct WoodFireViewBlock {
  vec3 eye;
  float lens;        // half the picture's height at one metre
  vec3 target;
  float aspect;
  vec2 size;
  float exposure;
  float marchSteps;
  float fireTime;
  float swell;
  float stepNumber;
  float marchStep;   // metres between the flames' samples
  vec3 boxLow;
  float heat;        // how hot the fire burns, 0..1
  vec3 boxHigh;
  float smokeShade;
  float afterglow;
  float lean;
  float presence;
  float zero108;
  float fade;        // the fire shown, 0..1
  float zero116, zero120;
  float finer;
};

// The eye's frame: right, up and forward.
mat3 viewFrame(WoodFireViewBlock v) {
  const vec3 forward = normalize(v.target - v.eye);
  const vec3 right = normalize(cross(forward, vec3(0.0, 1.0, 0.0)));
  return mat3(right, cross(right, forward), forward);
}

// The ray through a picture point, (0, 0) at the top left.
vec3 viewRay(WoodFireViewBlock v, vec2 picture) {
  const vec2 plane = vec2((2.0 * picture.x - 1.0) * v.aspect, 1.0 - 2.0 * picture.y) * v.lens;
  const mat3 frame = viewFrame(v);
  return normalize(frame[2] + plane.x * frame[0] + plane.y * frame[1]);
}

// Where a point in the room falls on the picture, (0, 0) at the top left, and its distance along the view.
vec3 viewPoint(WoodFireViewBlock v, vec3 p) {
  const mat3 frame = viewFrame(v);
  const vec3 d = p - v.eye;
  const float ahead = max(dot(d, frame[2]), 1e-4);
  const vec2 plane = vec2(dot(d, frame[0]), dot(d, frame[1])) / (ahead * v.lens);
  return vec3(0.5 + 0.5 * plane.x / v.aspect, 0.5 - 0.5 * plane.y, ahead);
}

// Where a ray enters and leaves a box; no crossing when the first is past the second.
vec2 boxCrossing(vec3 origin, vec3 ray, vec3 low, vec3 high) {
  const vec3 inverse = 1.0 / ray;
  const vec3 a = (low - origin) * inverse, b = (high - origin) * inverse;
  const vec3 near = min(a, b), far = max(a, b);
  return vec2(max(max(near.x, near.y), max(near.z, 0.0)), min(min(far.x, far.y), far.z));
}

// Where a ray meets a sphere, or -1.
float sphereHit(vec3 origin, vec3 ray, vec3 centre, float radius) {
  const vec3 oc = origin - centre;
  const float b = dot(oc, ray), c = dot(oc, oc) - radius * radius, h = b * b - c;
  return h < 0.0 ? -1.0 : -b - sqrt(h);
}

// The middle of cone i, from its point and size in the scene block: raised or lowered onto the bark of the log
// under it, a few millimetres sunk in, so it rests on the wood rather than hanging in the flames.
vec3 coneMiddle(vec4 place, int i) {
  const float rest[3] = float[](-0.029, 0.040, -0.026);
  return place.xyz + vec3(0.0, 0.3 * place.w + rest[i], 0.0);
}
