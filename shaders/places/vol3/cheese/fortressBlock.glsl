// The place's block, at the binding FORTRESS_BLOCK_BINDING names.
layout(std430, set = 0, binding = FORTRESS_BLOCK_BINDING) readonly buffer FortressBlock {
  vec4 head;  // aspect, time, holes made, drawable width
  vec4 holes[64];  // x, y, radius, t
  vec4 cannon;  // yaw, pitch, last shot
  vec4 ballLaunch[8];
  vec4 ballVelocity[8];
  vec4 ballNumber[8];
  vec4 cheese;  // offset, number
  vec4 lobLaunch[4];
  vec4 lobVelocity[4];
  vec4 beat;  // beat clock, last shot, knock, rack index
  vec4 loading;  // start, billiard number, rack index
  vec4 story;
} block;

// Where a rack slot (0 to 9) holds its ball on the wall beside the cannon.
vec3 rackSlot(float slot) { return vec3(2.6 + 0.85 * mod(slot, 5.0), kWallTop + 0.45 + 0.75 * floor(slot / 5.0), 4.2 + 0.5 * floor(slot / 5.0)); }

// The barrel's direction, lifted by the knock of a Stilton's lob.
vec3 barrelDirection() {
  const float pitch = block.cannon.y + 0.55 * block.beat.z;
  const float yaw = block.cannon.x;
  return vec3(sin(yaw) * cos(pitch), sin(pitch), cos(yaw) * cos(pitch));
}

// The barrel slides back on a shot and runs out again.
vec3 barrelPivot() {
  const float since = block.head.y - block.cannon.z;
  const float recoil = since >= 0.0 ? 0.9 * exp(-since * 5.0) * min(since * 30.0, 1.0) : 0.0;
  return kPivot - barrelDirection() * recoil;
}
