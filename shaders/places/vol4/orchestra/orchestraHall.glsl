// The Orchestra's values block and the box seat's camera, shared by the bake and the show so that a distance
// the bake stores along a pixel's ray finds the same point of the hall again in the show.
layout(std430, set = 0, binding = 16) readonly buffer OrchestraBlock { vec4 rows[17]; } orchestra;

const int kPlayers = 8;
const vec3 kEye = vec3(-4.9, 4.25, -2.7);
const vec3 kLookAt = vec3(0.45, 0.45, 3.0);
const float kFocal = 2.1;
// The narrowest picture that still shows the whole arc of players at the full focal length.
const float kWidestCrop = 1.45;

float hallAspect() { return max(orchestra.rows[0].x, 0.1); }

// The ray of a picture coordinate ((0, 0) top left, (1, 1) bottom right) seen from the box seat.
vec3 hallRay(vec2 picture) {
  const vec3 forward = normalize(kLookAt - kEye);
  const vec3 right = normalize(cross(forward, vec3(0.0, 1.0, 0.0)));
  const vec3 up = cross(right, forward);
  const float aspect = hallAspect();
  const float focal = kFocal * min(1.0, aspect / kWidestCrop);
  const vec2 screen = vec2((picture.x * 2.0 - 1.0) * aspect, 1.0 - picture.y * 2.0);
  return normalize(forward * focal + right * screen.x + up * screen.y);
}

// Player i's seat (x across, z away from the conductor) and its meter's bar and hold mark.
vec2 playerSeat(int i) { return orchestra.rows[5 + i].zw; }
float meterLevel(int i) { return clamp(orchestra.rows[5 + i].x, 0.0, 1.0); }
float meterHold(int i) { return clamp(orchestra.rows[5 + i].y, 0.0, 1.0); }

// Each meter stands beside its player, its lamps facing the conductor and the hall.
const vec3 kMeterOffset = vec3(0.3, 0.0, -0.28);
const vec3 kMeterHalf = vec3(0.075, 0.68, 0.045);
const float kMeterFoot = 0.04;
vec3 meterCentre(int i) {
  const vec2 seat = playerSeat(i);
  return vec3(seat.x, kMeterFoot + kMeterHalf.y, seat.y) + kMeterOffset;
}

// The conductor's right shoulder, from which the live arm reaches to the hand.
const vec3 kShoulder = vec3(0.2, 1.47, 0.93);
