// The light the film throws into the room (needs hairShared.glsl and the film's light at fragment picture 0):
// three patches of the screen, left, middle and right, each shining forward from the screen's plane and falling
// off with distance, with a faint warm fill from the lamp behind the audience.
layout(set = 0, binding = 96) uniform texture2D filmLight;
layout(set = 0, binding = 160) uniform sampler roomLinear;

vec3 hairRoomLight(vec3 point, vec3 normal) {
  vec3 light = vec3(0.0);
  for (int i = 0; i < 3; ++i) {
    const vec3 source = vec3(-12.0 + 12.0 * float(i), 14.0, 0.3);
    const vec3 toSource = source - point;
    const float far = length(toSource);
    const vec3 direction = toSource / max(far, 1e-3);
    const float facing = max((dot(normal, direction) + 0.25) / 1.25, 0.0);
    const float forward = max(-direction.z, 0.0) * 0.8 + 0.2;
    const vec3 glow = textureLod(sampler2D(filmLight, roomLinear), vec2((float(i) + 0.5) / 3.0, 0.5), 0.0).rgb;
    light += glow * facing * forward * 600.0 / (far * far + 60.0);
  }
  return light + kHairLampColour * 0.35 * max(dot(normal, kHairLampLight) * 0.5 + 0.5, 0.0);
}
