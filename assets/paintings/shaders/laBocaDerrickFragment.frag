#version 460
#extension GL_GOOGLE_include_directive : require
// The derrick on the quay at work: its braced boom swinging out over the water and back, the cable and hook
// block below the boom's tip with the load swinging from it (a crate, a stack of sacks or a row of drums), the
// stay from the mast's head to the tip, and the cart on the quay carrying each set-down load away. Solid, sunlit,
// and large enough to be followed; thin cables are laid by how much of a pixel they cover.
#include "paintingLive.glsl"
#include "paintingUnder.glsl"
#include "laBocaPieces.glsl"

const int quay = 0, derrick = 1;
const float loadHeights[3] = float[3](0.7, 0.9, 0.55);

// A load of kind `kind` standing on `base` (its bottom's middle), in the derrick's frame.
void loadHit(vec3 o, vec3 w, int kind, vec3 base, inout Seen seen) {
  const float h = loadHeights[kind];
  if (kind == 0) {
    boxPiece(o, w, base - vec3(0.65, 0.0, 0.55), base + vec3(0.65, h, 0.55), vec3(0.56, 0.4, 0.22), seen);
  } else if (kind == 1) {
    for (int k = 0; k < 2; ++k) {
      const float y = base.y + float(k) * 0.45 * h;
      boxPiece(o, w, vec3(base.x - 0.6, y, base.z - 0.45), vec3(base.x + 0.6, y + 0.45 * h, base.z + 0.45),
               vec3(0.42, 0.46, 0.5) * (1.0 - 0.12 * float(k)), seen);
    }
  } else {
    for (int k = -1; k <= 1; ++k) {
      postPiece(o, w, base.xz + vec2(0.5 * float(k), 0.0), 0.26, base.y, base.y + h, vec3(0.66, 0.52, 0.2), seen);
    }
  }
}

// A thin line between two points of the derrick's frame: how much of this pixel it covers.
float lineCover(vec3 a, vec3 b, float thick) {
  const vec3 sa = seenAt(thingWorld(derrick, a)), sb = seenAt(thingWorld(derrick, b));
  if (sa.z <= 0.0 || sb.z <= 0.0) return 0.0;
  const float pixels = thick / metresAPixel(min(sa.z, sb.z));
  const float apart = pixelsToSegment(sa.xy, sb.xy);
  return clamp(max(pixels, 1.0) * 0.5 + 0.5 - apart, 0.0, 1.0) * min(pixels, 1.0);
}

void main() {
  const vec3 size = thingSize(derrick);
  const vec4 place = frame.rows[15 + derrick];
  const float boom = 0.72 * size.y + liveValue(18);
  const vec3 foot = vec3(0.0, boom, 0.0), tip = vec3(liveValue(14), boom + 0.4, liveValue(15));
  const int phase = int(liveValue(0) + 0.5), kind = clamp(int(liveValue(4)), 0, 2);
  const bool loaded = phase >= 1 && phase <= 6;
  const float quayTop = frame.rows[15 + quay].y + thingSize(quay).y - place.y;
  const float lowest = loaded ? quayTop + 0.8 : boom - 1.2;
  const vec3 hook = tip + vec3(liveValue(10), lowest - tip.y, liveValue(11));
  const vec3 eye = frame.rows[0].xyz, way = viewThrough(pictureCoordinate);
  const vec3 o = eye - place.xyz;
  Seen seen = Seen(1e9, vec3(0.0), vec3(0.0));
  // The boom: a braced girder from the mast to the tip, met as a box along its length.
  const vec3 reach = tip - foot;
  const float length = max(sqrt(dot(reach.xz, reach.xz)), 1e-3);
  const vec2 along = reach.xz / length;
  const vec3 boomFrom = vec3(dot(o.xz - foot.xz, along), o.y - foot.y, dot(o.xz - foot.xz, vec2(-along.y, along.x)));
  const vec3 boomWay = vec3(dot(way.xz, along), way.y, dot(way.xz, vec2(-along.y, along.x)));
  const float rise = reach.y / length;
  Seen girder = Seen(1e9, vec3(0.0), vec3(0.0));
  boxPiece(boomFrom - vec3(0.0, boomFrom.x * rise, 0.0), boomWay - vec3(0.0, boomWay.x * rise, 0.0),
           vec3(-0.3, -0.22, -0.16), vec3(length + 0.3, 0.22, 0.16), vec3(0.62, 0.22, 0.12), girder);
  if (girder.t < 1e9) {
    const float x = boomFrom.x + boomWay.x * girder.t;
    // Its bracing: light between the diagonals, evened over the pixel where they are too fine to tell apart.
    const float bracing = evenStripe(x / 0.6 + (boomFrom.y + boomWay.y * girder.t - x * rise) / 0.6, 0.6);
    girder.paint *= 0.55 + 0.45 * bracing;
    girder.normal = girder.normal.x * vec3(along.x, 0.0, along.y) + vec3(0.0, girder.normal.y, 0.0) +
                    girder.normal.z * vec3(-along.y, 0.0, along.x);
    seen = girder;
  }
  // The hook block and the load under it, and the cart on the quay with the load it carries away.
  boxPiece(o, way, hook - vec3(0.18, 0.1, 0.18), hook + vec3(0.18, 0.35, 0.18), vec3(0.2, 0.2, 0.22), seen);
  if (loaded) loadHit(o, way, kind, hook - vec3(0.0, loadHeights[kind] + 0.25, 0.0), seen);
  const float cart = liveValue(2);
  const vec3 bed = vec3(-4.1, quayTop + 0.45, -1.4 + cart);
  boxPiece(o, way, bed - vec3(0.75, 0.45, 0.9), bed + vec3(0.75, 0.0, 0.9), vec3(0.3, 0.3, 0.34), seen);
  if (liveValue(5) > 0.5) loadHit(o, way, clamp(int(liveValue(5)) - 1, 0, 2), bed, seen);
  vec4 drawn = seen.t < 1e9 ? vec4(litShip(seen), 1.0) : vec4(0.0);
  // The cable from the tip to the hook, and the stay from the mast's head to the tip.
  const float cable = max(lineCover(tip, hook, 0.05), lineCover(vec3(0.0, size.y, 0.0), tip, 0.06));
  drawn = vec4(vec3(0.1) * cable + drawn.rgb * (1.0 - cable), cable + drawn.a * (1.0 - cable));
  if (drawn.a <= 0.003) discard;
  colour = laidOver(drawn);
}
