#version 460
#extension GL_EXT_samplerless_texture_functions : require
#extension GL_GOOGLE_include_directive : require
// The still hall's maps, drawn and traced, set against each other pixel by pixel. Counts, in order: pixels; map 0
// met or not differs; material differs; distance differs by more than 1 cm; normal differs by more than about
// 2.5 degrees; pixels polished in the traced maps, and among them: mirror met or not differs, its material
// differs, its distance differs by more than 5 cm; traced mirror rays meeting the board's letters or the lamps'
// brass and glow; and the pixels whose map 0 differs (met or material), by the traced material: floor, stone,
// dado, night glass.
#include "departureLooks.glsl"
#include "departureMaps.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(set = 0, binding = 32) uniform texture2D tracedMeets;
layout(set = 0, binding = 33) uniform texture2D tracedMirror;
layout(set = 0, binding = 34) uniform texture2D drawnMeets;
layout(set = 0, binding = 35) uniform texture2D drawnMirror;
layout(std430, set = 0, binding = 0) buffer DepartureCompareCounts { uint counts[16]; } compareCounts;

const uint kCounts = 14u;
shared uint groupCounts[kCounts];

void count(uint which, bool yes) {
  if (yes) atomicAdd(groupCounts[which], 1u);
}

void main() {
  const uint local = gl_LocalInvocationIndex;
  if (local < kCounts) groupCounts[local] = 0u;
  barrier();
  const ivec2 pixel = ivec2(gl_GlobalInvocationID.xy);
  if (all(lessThan(pixel, textureSize(drawnMeets, 0)))) {
    const vec4 traced = texelFetch(tracedMeets, pixel, 0), drawn = texelFetch(drawnMeets, pixel, 0);
    const vec4 tracedTurned = texelFetch(tracedMirror, pixel, 0), drawnTurned = texelFetch(drawnMirror, pixel, 0);
    const bool bothMet = departureMapMet(traced) && departureMapMet(drawn);
    const bool metDiffers = departureMapMet(traced) != departureMapMet(drawn);
    const bool materialDiffers = bothMet && departureMapMaterial(traced) != departureMapMaterial(drawn);
    count(0u, true);
    count(1u, metDiffers);
    count(2u, materialDiffers);
    count(3u, bothMet && abs(departureMapDistance(traced) - departureMapDistance(drawn)) > 0.01);
    count(4u, bothMet && dot(departureMapNormal(traced), departureMapNormal(drawn)) < 0.999);
    const bool polished = departureMirrorPolish(tracedTurned) > 0.0;
    const bool bothTurned = departureMirrorMet(tracedTurned) && departureMirrorMet(drawnTurned);
    count(5u, polished);
    count(6u, polished && departureMirrorMet(tracedTurned) != departureMirrorMet(drawnTurned));
    count(7u, polished && bothTurned && departureMirrorMaterial(tracedTurned) != departureMirrorMaterial(drawnTurned));
    count(8u, polished && bothTurned &&
                  abs(departureMirrorDistance(tracedTurned) - departureMirrorDistance(drawnTurned)) > 0.05);
    const uint turnedTo = uint(max(departureMirrorMaterial(tracedTurned), 0));
    count(9u, polished && departureMirrorMet(tracedTurned) &&
                  (turnedTo == kBoardFace || turnedTo == kBrass || turnedTo == kLampGlow));
    const bool differs = metDiffers || materialDiffers;
    const uint under = uint(max(departureMapMaterial(traced), 0));
    count(10u, differs && under == kFloor);
    count(11u, differs && under == kStone);
    count(12u, differs && under == kDado);
    count(13u, differs && under == kNightGlass);
  }
  barrier();
  if (local < kCounts && groupCounts[local] != 0u) atomicAdd(compareCounts.counts[local], groupCounts[local]);
}
