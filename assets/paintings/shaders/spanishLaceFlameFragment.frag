#version 460
#extension GL_GOOGLE_include_directive : require
// The two candles' flames, leaning and glowing with the music, each a teardrop of flame (a blue root, a white
// core, an orange skin) in a soft halo of its light; and the fan on the table opening its pleated leaf on the
// attacks, as wide and to the side its scene allows. Drawn smaller and laid over the picture by their own cover
// (premultiplied): the flames and the fan cover what is under them, the halo only adds its light.
#include "paintingLive.glsl"

const int fan = 3;

// The flame of the candle `candle`: its cover and colour, and the halo's light, at this pixel.
vec4 flameAt(int candle, out vec3 halo) {
  halo = vec3(0.0);
  if (frame.rows[15 + candle].w <= 0.0) return vec4(0.0);
  const float top = thingSize(candle).y;
  const float lean = clamp(liveValue(0), -1.0, 1.0), glow = clamp(liveValue(2), 0.0, 1.0);
  const float level = clamp(liveValue(3), 0.0, 1.0);
  const vec3 wick = seenAt(thingWorld(candle, vec3(0.0, top + 0.004, 0.0)));
  if (wick.z <= 0.0) return vec4(0.0);
  const float pixel = metresAPixel(wick.z);
  const float tall = 0.04 + 0.006 * glow + 0.004 * level, wide = 0.0085 + 0.0015 * glow;
  const vec3 tip = seenAt(thingWorld(candle, vec3(0.014 * lean, top + 0.004 + tall, 0.0)));
  // The pixel in the flame's own frame: along from the wick to the tip (0..1), across in metres.
  const vec2 p = pictureCoordinate * liveSize(), a = wick.xy * liveSize(), ab = (tip.xy - wick.xy) * liveSize();
  const float length2 = max(dot(ab, ab), 1e-6);
  const float along = dot(p - a, ab) / length2;
  const float across = abs((p.x - a.x) * ab.y - (p.y - a.y) * ab.x) / sqrt(length2) * pixel;
  // A teardrop: round at its root, widest a third of the way up, drawn out to a point.
  const float u = clamp(along, 0.0, 1.0);
  const float halfWide = wide * (along < 0.3 ? sqrt(max(1.0 - pow((0.3 - along) / 0.36, 2.0), 0.0))
                                         : pow(1.0 - (along - 0.3) / 0.7, 0.8));
  const float edge = (halfWide - across) / max(pixel, 1e-5);
  const float cover = clamp(edge + 0.5, 0.0, 1.0) * step(-0.06, along) * step(along, 1.0);
  const float core = clamp(1.0 - across / max(halfWide, 1e-5), 0.0, 1.0);
  vec3 flame = mix(vec3(1.0, 0.45, 0.1), vec3(1.0, 0.82, 0.45), core);
  flame = mix(flame, vec3(1.0, 0.97, 0.88), smoothstep(0.35, 0.9, core) * smoothstep(0.05, 0.3, u) * (0.6 + 0.4 * glow));
  flame = mix(vec3(0.25, 0.35, 0.9), flame, smoothstep(0.0, 0.16, along));
  // The halo: the flame's light round it, warm, fading long before the edge of the box the flame is drawn in.
  const vec2 middle = a + ab * 0.4;
  const vec2 apart = (p - middle) * pixel / vec2(0.03, 0.034);
  halo = vec3(1.0, 0.62, 0.26) * (0.3 + 0.2 * glow + 0.1 * level) * exp(-3.0 * dot(apart, apart)) *
         (1.0 - smoothstep(0.75, 1.0, length(apart)));
  return vec4(flame, cover * (0.8 + 0.2 * u));
}

// The fan's leaf and sticks, met where the eye's way meets the table's top: its cover and colour.
vec4 fanAt() {
  if (frame.rows[15 + fan].w <= 0.0) return vec4(0.0);
  const vec3 size = thingSize(fan);
  const float span = max(0.02, size.x), open = clamp(liveValue(7), 0.0, 1.0);
  const float widest = liveValue(8), side = liveValue(9) < 0.0 ? -1.0 : 1.0;
  const float closed = max(asin(clamp(size.z / (2.0 * span), 0.0, 1.0)), 0.03);
  const float halfAngle = mix(closed, max(widest, closed), open), offset = side * (halfAngle - closed);
  // The pivot lies halfWide the fan's length behind its middle; the sector lies on the table's top.
  const vec3 pivot = thingWorld(fan, vec3(-span / 2.0, size.y + 0.002, 0.0));
  const vec3 eye = frame.rows[0].xyz, way = viewThrough(pictureCoordinate);
  if (abs(way.y) < 1e-5) return vec4(0.0);
  const float t = (pivot.y - eye.y) / way.y;
  if (t <= 0.0) return vec4(0.0);
  const vec3 met = eye + way * t - pivot;
  const float turn = atan(frame.rows[63 + fan].y, frame.rows[63 + fan].x);
  const float r = length(met.xz), angle = atan(met.z, met.x) - (turn + offset);
  const float wrapped = mod(angle + 3.14159265, 6.2831853) - 3.14159265;
  const float pixel = metresAPixel(t * dot(way, normalize(frame.rows[1].xyz - eye)));
  // Soft edges a pixel wide: the leaf's arc, the inner end of the sticks and the two outer guards.
  const float outer = (span - r) / pixel, inner = (r - 0.08 * span) / pixel;
  const float sides = (halfAngle - abs(wrapped)) * max(r, 1e-4) / pixel;
  const float cover = clamp(min(min(outer, inner), sides) + 0.5, 0.0, 1.0);
  if (cover <= 0.0) return vec4(0.0);
  // Pleats: the leaf folds in twenty; where a pleat is narrower than a few pixels its light and shade even out.
  const float pleats = 20.0, pleatAngle = 2.0 * halfAngle / pleats;
  const float pleatPixels = pleatAngle * r / pixel;
  const float fold = cos(6.2831853 * (wrapped + halfAngle) / max(pleatAngle, 1e-4));
  const float shade = 1.0 + 0.22 * fold * smoothstep(1.5, 4.0, pleatPixels);
  const bool leaf = r > 0.42 * span;
  // The leaf: red silk under black lace whose open work evens out to a dusky red where it is too fine to see.
  const float lacePixels = 0.012 / pixel;
  const float lace = 0.5 + 0.5 * cos(6.2831853 * r / 0.012) * cos(6.2831853 * wrapped * r / 0.012);
  const float laceSeen = mix(0.45, step(0.55, lace), smoothstep(2.0, 5.0, lacePixels));
  vec3 colour = leaf ? mix(vec3(0.42, 0.05, 0.07), vec3(0.04, 0.03, 0.03), laceSeen) : vec3(0.16, 0.09, 0.05);
  // A band of black lace along the leaf's edge, and the sticks' ribs between the pleats below the leaf.
  colour = mix(colour, vec3(0.03), smoothstep(0.88 * span, 0.9 * span, r));
  return vec4(colour * shade, cover);
}

void main() {
  vec3 halo, other;
  const vec4 first = flameAt(2, halo);
  const vec4 second = flameAt(8, other);
  halo += other;
  const vec4 flame = first.a >= second.a ? first : second;
  const vec4 leaf = fanAt();
  // Premultiplied: the nearer cover over the farther, the halo's light added without covering.
  vec4 drawn = vec4(leaf.rgb * leaf.a, leaf.a);
  drawn = vec4(flame.rgb * flame.a + drawn.rgb * (1.0 - flame.a), flame.a + drawn.a * (1.0 - flame.a));
  drawn.rgb += halo * (1.0 - flame.a);
  if (drawn.a <= 0.002 && dot(drawn.rgb, vec3(1.0)) <= 0.004) discard;
  colour = drawn;
}
