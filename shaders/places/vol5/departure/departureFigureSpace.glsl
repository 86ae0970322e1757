// What every figure shader shares: a point carried by a bone's frame (three rows of four floats), the clip
// position of a hall point seen from an eye the way departureWayThrough casts its lines, and the figures' look:
// lit by the hall's own hanging lamps, so that they stand in its light rather than over it.
#include "departureLooks.glsl"

vec3 carried(vec4 row0, vec4 row1, vec4 row2, vec4 point) {
  return vec3(dot(row0, point), dot(row1, point), dot(row2, point));
}

const float kFigureNear = 0.05, kFigureFar = 200.0;

// The depth a point `depth` metres in front of the eye (along its forward axis) keeps in the depth picture.
float departureFigureDepth(float depth) {
  return (depth - kFigureNear) * kFigureFar / ((kFigureFar - kFigureNear) * depth);
}

// The screen's clip space has y upward, like the pictures' coordinates turned the right way up.
vec4 departureFigureClip(vec3 point, vec3 eye, vec3 lookAt, float tangent, float aspect) {
  const vec3 forward = normalize(lookAt - eye);
  const vec3 right = normalize(cross(forward, vec3(0.0, 1.0, 0.0)));
  const vec3 up = cross(right, forward);
  const vec3 away = point - eye;
  const float depth = dot(away, forward);
  return vec4(dot(away, right) / (tangent * aspect), dot(away, up) / tangent,
              (depth - kFigureNear) * kFigureFar / (kFigureFar - kFigureNear), depth);
}

// A point or a way in the hall brought back into a frame's own coordinates (the frame turns and moves them).
vec3 departureOwnPoint(vec4 row0, vec4 row1, vec4 row2, vec3 point) {
  const vec3 from = point - vec3(row0.w, row1.w, row2.w);
  return from.x * row0.xyz + from.y * row1.xyz + from.z * row2.xyz;
}
vec3 departureOwnWay(vec4 row0, vec4 row1, vec4 row2, vec3 way) {
  return way.x * row0.xyz + way.y * row1.xyz + way.z * row2.xyz;
}

// The figures' materials, numbered as their meshes are: the tools' iron, the mop's wooden handle, the work
// clothes, skin, the dark cloth and rubber (cap, hair, shoes, grips, cord), the floor machine's enamel, the pads,
// and the pigeon's body and wings.
const int kFigureIron = 4, kFigureWood = 12, kWorkClothes = 17, kFigureSkin = 18, kDarkCloth = 19, kEnamel = 22;
const int kPigeonBody = 25, kPigeonWing = 26;

// How a surface takes the lamps' light: its colour; how far the light wraps past the edge of its lit side (cloth
// and skin soften it); the share it turns as gloss, and how tight that gloss is; the sheen of cloth seen edge on.
struct FigureLook {
  vec3 albedo;
  float wrap;
  float gloss;
  float tightness;
  float sheen;
};

FigureLook departureFigureLook(int material) {
  if (material == kFigureIron) return FigureLook(vec3(0.05, 0.052, 0.056), 0.1, 0.25, 40.0, 0.0);
  if (material == kFigureWood) return FigureLook(vec3(0.34, 0.18, 0.075), 0.2, 0.06, 24.0, 0.0);
  if (material == kWorkClothes) return FigureLook(vec3(0.14, 0.22, 0.42), 0.45, 0.02, 6.0, 0.25);
  if (material == kFigureSkin) return FigureLook(vec3(0.5, 0.3, 0.2), 0.6, 0.04, 14.0, 0.0);
  if (material == kDarkCloth) return FigureLook(vec3(0.028, 0.026, 0.027), 0.2, 0.08, 30.0, 0.2);
  if (material == kEnamel) return FigureLook(vec3(0.4, 0.055, 0.04), 0.1, 0.16, 110.0, 0.0);
  if (material == kPigeonBody) return FigureLook(vec3(0.18, 0.21, 0.33), 0.35, 0.02, 8.0, 0.15);
  if (material == kPigeonWing) return FigureLook(vec3(0.27, 0.3, 0.44), 0.35, 0.02, 8.0, 0.15);
  return FigureLook(vec3(0.44, 0.42, 0.35), 0.5, 0.0, 1.0, 0.25);
}

// The pigeon's markings, from where a point lies on its piece (the body, or wing piece `piece` 0 inner or 1
// outer, in the piece's own frame: x across, y up, z toward the tail) and which side of it the eye sees: a darker
// blue-grey head, a neck that turns from green to violet as it is seen, a pale underside and a dark band across the
// tail; on the wings two dark bars across the inner wing and the dark tips of the flight feathers, paler beneath.
vec3 departurePigeonAlbedo(int set, vec3 own, vec3 ownNormal, vec3 ownView) {
  if (set == 4) {
    vec3 albedo = mix(vec3(0.18, 0.21, 0.33), vec3(0.42, 0.43, 0.5), smoothstep(-0.005, -0.035, own.y));
    albedo = mix(albedo, vec3(0.12, 0.13, 0.2), smoothstep(-0.1, -0.118, own.z));
    const float neck = smoothstep(-0.055, -0.075, own.z) * smoothstep(-0.125, -0.105, own.z) *
                       smoothstep(-0.02, 0.01, own.y);
    const float turn = clamp(dot(ownNormal, ownView), 0.0, 1.0);
    albedo = mix(albedo, mix(vec3(0.2, 0.06, 0.22), vec3(0.05, 0.2, 0.1), turn * turn), 0.8 * neck);
    albedo = mix(albedo, vec3(0.05, 0.05, 0.06), smoothstep(0.19, 0.205, own.z) + step(own.z, -0.15));
    return albedo;
  }
  if (ownNormal.y < 0.0) return vec3(0.44, 0.45, 0.52);
  const int piece = (set - 5) % 2;
  const float across = piece == 0 ? abs(own.x) / 0.135 : 1.0 + abs(own.x) / 0.205;
  const float bars = (smoothstep(0.024, 0.03, own.z) - smoothstep(0.042, 0.048, own.z)) +
                     (smoothstep(0.058, 0.064, own.z) - smoothstep(0.076, 0.082, own.z));
  const vec3 albedo = mix(vec3(0.27, 0.3, 0.44), vec3(0.05, 0.05, 0.07), bars * (1.0 - smoothstep(1.1, 1.35, across)));
  return mix(albedo, vec3(0.09, 0.09, 0.11), smoothstep(1.45, 1.8, across));
}

// The hall's light off everything but the lamps, as it falls on a figure: warm from the lit floor and stone below
// and about, cooler and dimmer from the vault and the night glass above.
vec3 departureHallAround(vec3 normal) {
  return mix(vec3(0.1, 0.07, 0.042), vec3(0.06, 0.064, 0.078), 0.5 + 0.5 * normal.y);
}

// A surface of the look seen from `eye`: each hanging lamp's light as the traced hall takes it (the drum's
// brightness times the share of the sky it fills), wrapped softly over the surface, with the look's gloss and
// sheen, and the hall's light around it; `open` is the share of that light the figure's own limbs leave it.
vec3 departureFigureShaded(FigureLook look, vec3 point, vec3 normal, vec3 eye, float open) {
  const vec3 view = normalize(eye - point);
  const float edgeOn = pow(1.0 - clamp(dot(normal, view), 0.0, 1.0), 3.0);
  vec3 lamps = vec3(0.0), shine = vec3(0.0);
  for (int lamp = 0; lamp < kLamps; ++lamp) {
    const vec3 toLamp = lampCentre(lamp) - point;
    const float squared = dot(toLamp, toLamp);
    const vec3 way = toLamp * inversesqrt(squared);
    const vec3 reaching = kLampLight * (kLampRadius * kLampRadius / squared);
    const float facing = dot(normal, way);
    lamps += reaching * max((facing + look.wrap) / (1.0 + look.wrap), 0.0);
    const float lit = max(facing, 0.0);
    const float glint = pow(max(dot(normal, normalize(way + view)), 0.0), look.tightness);
    shine += reaching * lit * (look.gloss * (look.tightness + 8.0) / 8.0 * glint + look.sheen * edgeOn);
  }
  const float lampsLeft = 0.5 + 0.5 * open;
  return look.albedo * (departureHallAround(normal) * open + lamps * lampsLeft) + shine * lampsLeft;
}

// The normal turned toward the eye: thin parts (the wings, the cap's peak) are seen from either side.
vec3 departureFacingNormal(vec3 normalIn, vec3 point, vec3 eye) {
  const vec3 normal = normalize(normalIn + vec3(0.0, 1e-6, 0.0));
  return dot(normal, eye - point) < 0.0 ? -normal : normal;
}

#ifdef DEPARTURE_FIGURE_LIVE_BINDING
// The share of the light around that a figure's own capsules (its limbs, body and tool) leave a point of its
// surface, each taken as a ball at its nearest point: darker under the arms, between the legs, by the handle.
float departureFigureOpen(int figure, vec3 point, vec3 normal) {
  const uint split = min(live.moving.figureOneCapsules, 56u);
  const uint end = figure == 0 ? split : min(live.moving.capsuleCount, 56u);
  float open = 1.0;
  for (uint c = figure == 0 ? 0u : split; c < end; ++c) {
    const vec4 from = live.moving.capsules[2u * c], to = live.moving.capsules[2u * c + 1u];
    const vec3 axis = to.xyz - from.xyz;
    const float along = clamp(dot(point - from.xyz, axis) / max(dot(axis, axis), 1e-8), 0.0, 1.0);
    const vec3 toward = from.xyz + axis * along - point;
    const float distance = max(length(toward), from.w);
    open *= 1.0 - 0.75 * max(dot(normal, toward / distance), 0.0) * from.w * from.w / (distance * distance);
  }
  return open;
}

// The part drawn, lit where it stands: the figures' body and tools shaded by their own limbs, the pigeon's pieces
// (sets 4 and above) in their markings, from where the point lies in the piece's frame.
vec3 departureFigureSeen(DepartureFigureDraw part, vec3 point, vec3 normalIn, vec3 eye) {
  const vec3 normal = departureFacingNormal(normalIn, point, eye);
  FigureLook look = departureFigureLook(part.material);
  const int set = int(part.set);
  if (part.own == 1u && set >= 4) {
    const int first = min(set - 4, 4) * 3;
    const vec4 row0 = live.moving.bird[first], row1 = live.moving.bird[first + 1], row2 = live.moving.bird[first + 2];
    look.albedo = departurePigeonAlbedo(set, departureOwnPoint(row0, row1, row2, point),
                                        departureOwnWay(row0, row1, row2, normal),
                                        departureOwnWay(row0, row1, row2, normalize(eye - point)));
    return departureFigureShaded(look, point, normal, eye, 1.0);
  }
  const int figure = part.own == 1u ? set / 2 : set;
  return departureFigureShaded(look, point, normal, eye, departureFigureOpen(figure, point, normal));
}
#endif
