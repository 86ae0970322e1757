#version 460
// A strand glows: brightest along its core where the tube faces the eye, softer at its rim, with a faint white
// heat in the middle, and dimmer deep in the picture. Both faces of the tube are added, so each gives half;
// where only the faces towards the eye are drawn, each gives the whole.
layout(location = 0) in vec3 strandColour;
layout(location = 1) in vec3 surfaceNormal;
layout(location = 2) in vec3 towardEye;
layout(location = 0) out vec4 colour;
layout(constant_id = 0) const bool braidFrontFacesOnly = false;

// What each face of a strand adds in one pose. Both faces and both poses of a frame are added over trails that
// hold a few frames of light, so a strand's core stays bright without burning its neighbours white.
const float kStrandLight = 0.2;
const float kFacesLight = braidFrontFacesOnly ? 2.0 : 1.0;
void main() {
  const float distance = length(towardEye);
  const float facing = abs(dot(normalize(surfaceNormal), towardEye / max(distance, 1e-4)));
  const float glow = 0.3 + 1.1 * facing * facing;
  const float heat = pow(facing, 8.0) * 0.35 * dot(strandColour, vec3(0.2126, 0.7152, 0.0722));
  const float depthFade = mix(1.0, 0.45, clamp(distance / 28.0, 0.0, 1.0));
  colour = vec4(kFacesLight * kStrandLight * depthFade * (strandColour * glow + vec3(heat)), 1.0);
}
