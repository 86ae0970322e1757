// The land map: at each texel of the land's square, the colour of what covers the ground there (meadow grass
// that changes from field to field, ploughed and stubble fields, dry-stone walls on the meadows' borders, the
// road and its branch, roofs and lone trees) and in alpha the height of the top of it, so that the view's rays
// meet walls, houses and trees as well as the ground.
#include "valleyScene.glsl"
#include "valleyLand.glsl"

layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

vec3 fieldColour(ivec2 cell, vec2 p, float wall) {
  const uint h = valleyCellHash(cell.x, cell.y);
  const float shade = valleyUnit(h, 0x1B873593u), grain = valleyNoise(p * 0.35);
#if VALLEY_DAWN
  vec3 grass = mix(vec3(0.16, 0.24, 0.08), vec3(0.26, 0.32, 0.10), shade);
#else
  vec3 grass = mix(vec3(0.13, 0.25, 0.05), vec3(0.26, 0.36, 0.09), shade);
#endif
  grass *= 0.85 + 0.3 * grain;
  if (!valleyPasture(cell)) {
    // Arable fields: furrows along the field's own direction, ploughed or golden stubble.
    const float turn = 3.14159 * valleyUnit(h, 0x68E31DA4u);
    const float furrow = 0.5 + 0.5 * sin(dot(p, vec2(cos(turn), sin(turn))) * 2.2);
    const vec3 crop = valleyUnit(h, 0xB5297A4Du) < 0.5 ? vec3(0.42, 0.30, 0.16) : vec3(0.62, 0.52, 0.24);
    grass = crop * (0.8 + 0.25 * furrow) * (0.9 + 0.2 * grain);
  }
  // A darker, lusher rim of grass along the walls.
  return grass * mix(0.75, 1.0, smoothstep(0.6, 3.0, wall));
}

// Whether p lies on the building's footprint (a box turned by its yaw, with its annex and wing); the roof's
// height there in w, its colour in rgb.
vec4 buildingAt(ValleyBuilding b, vec2 p, vec4 terrain) {
  const vec2 d = p - b.site;
  const vec2 local = vec2(dot(d, vec2(cos(b.yaw), sin(b.yaw))), dot(d, vec2(-sin(b.yaw), cos(b.yaw))));
  const float halfLength = b.along * 0.5 + (b.annex ? 5.0 : 0.0);
  bool inside = abs(local.x - (b.annex ? 2.5 : 0.0)) < halfLength - (b.annex ? 2.5 : 0.0) &&
                abs(local.y) < b.width * 0.5;
  inside = inside || (b.wing && local.x > -b.wingWidth * 0.5 && local.x < b.wingWidth * 0.5 && local.y > 0.0 &&
                      local.y < b.wingReach);
  if (!inside) return vec4(0.0);
  const float ridge = 1.0 - abs(local.y) / (b.width * 0.5);
  const float roof = mix(b.wallHeight, b.ridgeHeight, clamp(ridge, 0.0, 1.0));
  const vec3 tiles = b.kind == 2 ? vec3(0.30, 0.30, 0.33) : b.kind == 3 ? vec3(0.55, 0.52, 0.46)
                                                                        : vec3(0.52, 0.20, 0.12);
  return vec4(tiles * (0.8 + 0.2 * step(0.0, local.y)), roof);
}

void main() {
  const vec4 terrain = valleyTerrain();
  const vec2 p = kMapLow + pictureCoordinate * kMapSide;
  const float ground = valleyGroundHeight(p, terrain);
  const ValleyField field = valleyFieldAt(p);
  vec3 albedo = fieldColour(field.cell, p, field.wall);
  float top = ground;
  // High on the sides, the meadows give way to heather and rock.
  const float moor = smoothstep(22.0, 48.0, ground - 0.4 * valleyNoise(p / 40.0) * 10.0);
  albedo = mix(albedo, vec3(0.30, 0.26, 0.22) * (0.8 + 0.4 * valleyNoise(p / 9.0)), moor);
  if (field.wall < 0.55 && moor < 0.7) {
    albedo = vec3(0.42, 0.40, 0.36) * (0.8 + 0.4 * valleyNoise(p * 1.7));
    top = ground + 1.1;
  }
  const float road = min(valleyRoadDistance(p), valleyBranchDistance(p));
  if (road < 2.6) {
    albedo = mix(vec3(0.36, 0.34, 0.31), vec3(0.5, 0.46, 0.38), smoothstep(1.8, 2.6, road));
    top = ground;
  }
  const ivec2 cell = ivec2(floor(p / kValleyCell));
  const ValleyBuilding b = valleyBuildingIn(cell);
  if (b.kind != 0) {
    const vec4 house = buildingAt(b, p, terrain);
    if (house.w > 0.0) {
      albedo = house.rgb;
      top = valleyGroundHeight(b.site, terrain) + house.w;
    }
  }
  const vec4 tree = valleyTreeIn(cell);
  const float fromTree = distance(p, tree.xy);
  if (tree.z > 0.0 && fromTree < tree.z) {
    const float dome = sqrt(1.0 - fromTree * fromTree / (tree.z * tree.z));
    // A lumpy crown on a short trunk's height.
    const float lumps = valleyNoise(p * 1.1 + tree.xy);
    albedo = vec3(0.05, 0.13, 0.035) * (0.6 + 0.8 * lumps);
    top = max(top, ground + tree.w * (0.45 + 0.55 * dome) + 0.8 * lumps * dome);
  }
  colour = vec4(albedo, top);
}
