#version 460
// The valley's land rules read at one land point a pixel, for comparing with the processor's: mode 0 gives the
// ground's height, the distance to the meadow's wall and the meadow's cell; mode 1 the cell's building kind, its
// footprint, the cell's tree radius and the distance to the nearer road.
#extension GL_EXT_control_flow_attributes : require
#extension GL_GOOGLE_include_directive : require
#include "valleyLand.glsl"

layout(std430, set = 0, binding = 16) readonly buffer ProbeBlock {
  vec4 place;  // the first pixel's land point, the step between pixels, the mode
  vec4 terrain;
} probe;
layout(location = 0) out vec4 colour;

void main() {
  const vec2 p = probe.place.xy + floor(gl_FragCoord.xy) * probe.place.z;
  if (probe.place.w < 0.5) {
    const ValleyField field = valleyFieldAt(p);
    colour = vec4(valleyGroundHeight(p, probe.terrain), field.wall, vec2(field.cell));
    return;
  }
  const ivec2 cell = ivec2(floor(p / kValleyCell));
  const ValleyBuilding building = valleyBuildingIn(cell);
  colour = vec4(float(building.kind), building.kind != 0 ? valleyFootprint(building) : 0.0, valleyTreeIn(cell).z,
                min(valleyRoadDistance(p), valleyBranchDistance(p)));
}
