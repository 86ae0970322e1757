#version 460
// The Catch's box, ray-traced in one pass. The camera looks down -z from 7.27 with a 20-degree half view. Every
// gem is the same cut stone (41 half-spaces: a table, two crown rings, a girdle, two pavilion rings) scaled,
// spun about its axis and leant; every shard is a convex cell of that stone with its own planes. The nearest
// stone a ray meets is shaded as a gem: a Fresnel reflection of the sky, the light bent through the stone and out
// of its far side (split by colour where the stone disperses), coloured by what the stone absorbs along the way,
// a glow of its own and the sparkle of a light above. Behind everything hang the clouds painted once; between
// travellers and dark gems that come close, glints crackle; the scoreboard sits in the top left corner.
layout(std430, set = 0, binding = 16) readonly buffer FrameBlock { float words[552]; } frame;
layout(std430, set = 0, binding = 18) readonly buffer CatchBlock {
  vec4 head[5];     // (gems, seconds, aspect, scale x) (scale y, flash, glints, -) (glows, share) (swell, hit, hat, -)
  vec4 gems[224];   // seven a gem
  vec4 planes[41];  // the stone's half-spaces: normal, offset
  vec4 glints[18];  // two a glint
} catchBlock;
layout(std430, set = 0, binding = 19) readonly buffer ShardBlock {
  vec4 head;
  vec4 shards[672];    // seven a shard
  vec4 planes[3840];   // forty a shard
  uint tiles[1920];    // 20 rows of 32 tiles, three words a tile
} shardBlock;
layout(std430, set = 0, binding = 20) readonly buffer Carving { float words[14]; } carving;
layout(set = 0, binding = 96) uniform texture2D scoreboard;
layout(set = 0, binding = 97) uniform texture2D title;
layout(set = 0, binding = 98) uniform texture2D cloudField;
layout(set = 0, binding = 160) uniform sampler catchLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

const float kEye = 7.27375;
const float kTangent = 0.36397;
const float kBackdrop = -6.0;
const vec3 kLight = vec3(0.36, 0.82, 0.44);  // a key light above and in front, right
const vec3 kFill = vec3(-0.62, 0.48, 0.62);  // a cooler one from the left
const vec3 kLow = vec3(0.19, -0.29, 0.94);   // a warm one low behind the camera
const float kFar = 1e30;

float viewHalfHeight(float z) { return kTangent * max(0.05, kEye - z); }

// The clouds seen along a ray: a backdrop far behind the box. Rays that turn back toward the camera see the
// same sky mirrored, as a stone seen from the front shows what lies behind the viewer.
vec3 sky(vec3 origin, vec3 direction, float aspect) {
  vec3 d = direction;
  d.z = -max(abs(d.z), 0.08);
  const float t = (kBackdrop - origin.z) / d.z;
  const vec3 p = origin + d * t;
  const float h = viewHalfHeight(kBackdrop);
  const vec2 uv = vec2(0.5 + p.x / (2.0 * h * max(aspect, 1.5)), 0.5 - p.y / (2.0 * h));
  const vec3 clouds = texture(sampler2D(cloudField, catchLinear), clamp(uv, vec2(0.001), vec2(0.999))).rgb;
  const vec4 glows = catchBlock.head[2];
  return clouds * (0.7 + 0.3 * catchBlock.head[1].y) + 0.03 * vec3(glows.x, 0.5 * glows.y, glows.z);
}

// The lights a stone's facets catch: bright and narrow, so that each facet is lit or dark as it turns, the way
// a cut stone flashes.
vec3 studioLights(vec3 direction) {
  return vec3(1.0, 0.97, 0.9) * 6.0 * pow(max(dot(direction, kLight), 0.0), 22.0) +
         vec3(0.65, 0.8, 1.0) * 3.5 * pow(max(dot(direction, normalize(kFill)), 0.0), 16.0) +
         vec3(1.0, 0.62, 0.55) * 2.5 * pow(max(dot(direction, normalize(kLow)), 0.0), 12.0);
}

// A ray against a convex stone in its own frame: where it enters and leaves, and the faces it crosses there.
struct Span {
  float enter;
  float leave;
  vec3 enterNormal;
  vec3 leaveNormal;
};

void crossPlane(inout Span span, vec3 origin, vec3 direction, vec4 plane) {
  const float facing = dot(plane.xyz, direction);
  const float distance = dot(plane.xyz, origin) - plane.w;
  if (abs(facing) < 1e-7) {
    if (distance > 0.0) span.enter = kFar;
    return;
  }
  const float t = -distance / facing;
  if (facing < 0.0) {
    if (t > span.enter) {
      span.enter = t;
      span.enterNormal = plane.xyz;
    }
  } else if (t < span.leave) {
    span.leave = t;
    span.leaveNormal = plane.xyz;
  }
}

Span gemSpan(vec3 origin, vec3 direction) {
  Span span = Span(-kFar, kFar, vec3(0.0, 1.0, 0.0), vec3(0.0, 1.0, 0.0));
  for (int i = 0; i < 41; ++i) crossPlane(span, origin, direction, catchBlock.planes[i]);
  return span;
}

Span shardSpan(int shard, int planeCount, vec3 origin, vec3 direction) {
  Span span = Span(-kFar, kFar, vec3(0.0, 1.0, 0.0), vec3(0.0, 1.0, 0.0));
  for (int i = 0; i < planeCount; ++i) crossPlane(span, origin, direction, shardBlock.planes[shard * 40 + i]);
  return span;
}

// A gem's frame: spun about its vertical axis, then leant with its walk.
mat3 gemFrame(int gem) {
  const vec4 turn = catchBlock.gems[gem * 7 + 1];
  const vec4 lean = catchBlock.gems[gem * 7 + 4];
  const float c = cos(turn.x), s = sin(turn.x);
  const mat3 spin = mat3(c, 0.0, -s, 0.0, 1.0, 0.0, s, 0.0, c);
  const float cx = cos(lean.z), sx = sin(lean.z);
  const mat3 leanX = mat3(cx, sx, 0.0, -sx, cx, 0.0, 0.0, 0.0, 1.0);
  const float cy = cos(lean.y), sy = sin(lean.y);
  const mat3 leanY = mat3(1.0, 0.0, 0.0, 0.0, cy, sy, 0.0, -sy, cy);
  return leanX * leanY * spin;
}

mat3 shardFrame(int shard) {
  return transpose(mat3(shardBlock.shards[shard * 7 + 1].xyz, shardBlock.shards[shard * 7 + 2].xyz,
                        shardBlock.shards[shard * 7 + 3].xyz));
}

// What a stone is made of, for shading.
struct Stone {
  bool shard;
  int index;
  vec3 centre;
  float scale;  // the frame's unit in the world: a gem's radius, 1 for a shard
  mat3 toWorld;
  float refraction;
  float dispersion;
  float brilliance;
  vec3 absorption;
  vec3 glow;
};

Span stoneSpan(Stone stone, vec3 origin, vec3 direction) {
  const vec3 o = transpose(stone.toWorld) * (origin - stone.centre) / stone.scale;
  const vec3 d = transpose(stone.toWorld) * direction / stone.scale;
  if (stone.shard) return shardSpan(stone.index, int(shardBlock.shards[stone.index * 7 + 4].z), o, d);
  return gemSpan(o, d);
}

// The light that leaves a stone after entering at `entry` going `inside`: up to three faces, each either letting
// it out (bent away) or turning it back in.
vec3 throughStone(Stone stone, vec3 entry, vec3 inside, float ior, out float travelled) {
  travelled = 0.0;
  vec3 at = entry;
  vec3 d = inside;
  for (int bounce = 0; bounce < 3; ++bounce) {
    const Span span = stoneSpan(stone, at + d * 1e-4, d);
    const float crossing = clamp(span.leave, 0.0, 4.0);
    travelled += crossing;
    at += d * (crossing + 1e-4);
    const vec3 normal = normalize(stone.toWorld * span.leaveNormal);
    const vec3 leaving = refract(d, -normal, ior);
    if (dot(leaving, leaving) > 0.0) return leaving;
    d = reflect(d, -normal);
  }
  return d;
}

vec3 shadeStone(Stone stone, vec3 origin, vec3 direction, Span span, float aspect) {
  const vec3 entry = origin + direction * span.enter;
  const vec3 normal = normalize(stone.toWorld * span.enterNormal);
  const float cosine = clamp(-dot(direction, normal), 0.0, 1.0);
  const float f0 = pow((stone.refraction - 1.0) / (stone.refraction + 1.0), 2.0);
  const float fresnel = f0 + (1.0 - f0) * pow(1.0 - cosine, 5.0);
  const vec3 mirrored = reflect(direction, normal);
  vec3 light = fresnel * (sky(entry, mirrored, aspect) + studioLights(mirrored));
  // Through the stone, each colour bent by its own index when the stone disperses.
  vec3 through = vec3(0.0);
  float travelled = 0.0;
  const vec3 spread = stone.dispersion > 1e-4 ? vec3(-1.0, 0.0, 1.0) : vec3(0.0);
  for (int channel = 0; channel < 3; ++channel) {
    const float ior = stone.refraction + spread[channel] * stone.dispersion * 2.5;
    const vec3 inside = refract(direction, normal, 1.0 / ior);
    float path;
    const vec3 leaving = throughStone(stone, entry, inside, ior, path);
    const vec3 seen = sky(entry, leaving, aspect) * 0.8 + studioLights(leaving);
    if (stone.dispersion <= 1e-4) {
      through = seen;
      travelled = path;
      break;
    }
    through[channel] = seen[channel];
    travelled += path / 3.0;
  }
  through *= exp(-stone.absorption * travelled * 2.0);
  light += (1.0 - fresnel) * through;
  const float sparkle = pow(max(dot(mirrored, kLight), 0.0), 80.0);
  light += (3.5 * sparkle + 0.25 * pow(1.0 - cosine, 3.0)) * stone.brilliance * vec3(1.0, 0.97, 0.92);
  const vec4 swell = catchBlock.head[3];
  light += stone.glow * (0.10 + 0.12 * swell.x + 0.10 * swell.y) * (0.4 + 0.6 * cosine);
  return light;
}

Stone gemStone(int gem) {
  const vec4 place = catchBlock.gems[gem * 7];
  const vec4 look = catchBlock.gems[gem * 7 + 1];
  return Stone(false, gem, place.xyz, place.w, gemFrame(gem), catchBlock.gems[gem * 7 + 4].x, look.z, look.w,
               catchBlock.gems[gem * 7 + 2].xyz, catchBlock.gems[gem * 7 + 3].xyz);
}

Stone shardStone(int shard) {
  const vec4 look = shardBlock.shards[shard * 7 + 4];
  return Stone(true, shard, shardBlock.shards[shard * 7].xyz, 1.0, shardFrame(shard), look.x, look.y, 1.0,
               shardBlock.shards[shard * 7 + 5].xyz, vec3(0.0));
}

// Does a ray pass within `radius` of `centre` ahead of its origin?
bool nearRay(vec3 origin, vec3 direction, vec3 centre, float radius) {
  const vec3 to = centre - origin;
  const float along = dot(to, direction);
  return along > 0.0 && dot(to, to) - along * along < radius * radius;
}

// The glints between travellers and dark gems near each other: thin crackling light along each pair's gap.
vec3 glints(vec2 screen) {
  vec3 light = vec3(0.0);
  const int count = int(catchBlock.head[1].z);
  for (int i = 0; i < count; ++i) {
    const vec4 nearEnd = catchBlock.glints[i * 2];
    const vec4 farEnd = catchBlock.glints[i * 2 + 1];
    const vec2 a = vec2(nearEnd.x / viewHalfHeight(nearEnd.z), nearEnd.y / viewHalfHeight(nearEnd.z));
    const vec2 b = vec2(farEnd.x / viewHalfHeight(farEnd.z), farEnd.y / viewHalfHeight(farEnd.z));
    const vec2 ab = b - a;
    const float along = clamp(dot(screen - a, ab) / max(dot(ab, ab), 1e-6), 0.0, 1.0);
    const float wobble = 0.006 * sin(along * 40.0 + farEnd.w * 1.7 + catchBlock.head[0].y * 30.0);
    const float d = length(screen - (a + ab * along)) + wobble * sin(along * 3.14159);
    const float core = exp(-d * d / 0.00002);
    const float halo = exp(-d * d / 0.0006) * 0.25;
    light += nearEnd.w * (core + halo) * vec3(0.75, 0.85, 1.3);
  }
  return light;
}

// The scoreboard's coverage, white, at the top left, a third of the picture high at most.
vec4 scoreboardOver(vec2 uv, float aspect) {
  const vec2 size = vec2(textureSize(sampler2D(scoreboard, catchLinear), 0));
  if (size.y < 2.0) return vec4(0.0);
  const float height = min(0.34, size.y / 720.0 * 0.5);
  const vec2 origin = vec2(0.02 / aspect, 0.02);
  const vec2 extent = vec2(height * size.x / size.y / aspect, height);
  const vec2 at = (uv - origin) / extent;
  if (any(lessThan(at, vec2(0.0))) || any(greaterThan(at, vec2(1.0)))) return vec4(0.0);
  const float ink = texture(sampler2D(scoreboard, catchLinear), at).r;
  const float shadow = texture(sampler2D(scoreboard, catchLinear), at - vec2(2.0, 2.0) / size).r;
  return vec4(vec3(0.92, 0.94, 1.0) * ink * 0.85, max(ink * 0.85, shadow * 0.45));
}

void main() {
  const float aspect = max(catchBlock.head[0].z, 0.05);
  const vec2 screen = vec2((pictureCoordinate.x * 2.0 - 1.0) * aspect, 1.0 - pictureCoordinate.y * 2.0);
  const vec3 origin = vec3(0.0, 0.0, kEye);
  const vec3 direction = normalize(vec3(screen * kTangent, -1.0));

  Stone nearest;
  Span nearestSpan = Span(kFar, kFar, vec3(0.0), vec3(0.0));
  bool found = false;
  const int gems = int(catchBlock.head[0].x);
  for (int gem = 0; gem < gems; ++gem) {
    const vec4 place = catchBlock.gems[gem * 7];
    if (!nearRay(origin, direction, place.xyz, 1.07 * place.w)) continue;
    const Stone stone = gemStone(gem);
    const Span span = stoneSpan(stone, origin, direction);
    if (span.enter > 0.0 && span.enter < span.leave && span.enter < nearestSpan.enter) {
      nearest = stone;
      nearestSpan = span;
      found = true;
    }
  }
  const int shards = int(shardBlock.head.x);
  const ivec2 tile = clamp(ivec2(pictureCoordinate * vec2(32.0, 20.0)), ivec2(0), ivec2(31, 19));
  for (int word = 0; word < 3 && word * 32 < shards; ++word) {
    uint bits = shardBlock.tiles[(tile.y * 32 + tile.x) * 3 + word];
    while (bits != 0u) {
      const int bit = findLSB(bits);
      bits &= bits - 1u;
      const int shard = word * 32 + bit;
      if (shard >= shards) break;
      const vec4 place = shardBlock.shards[shard * 7];
      if (!nearRay(origin, direction, place.xyz, place.w)) continue;
      const Stone stone = shardStone(shard);
      const Span span = stoneSpan(stone, origin, direction);
      if (span.enter > 0.0 && span.enter < span.leave && span.enter < nearestSpan.enter) {
        nearest = stone;
        nearestSpan = span;
        found = true;
      }
    }
  }

  vec3 light = found ? shadeStone(nearest, origin, direction, nearestSpan, aspect) : sky(origin, direction, aspect);
  light += glints(screen);
  // The carved title, cut into the sky as a soft relief while it shows.
  const float carved = texture(sampler2D(title, catchLinear), pictureCoordinate).r * carving.words[13];
  light *= 1.0 - 0.5 * carved;
  const vec4 board = scoreboardOver(pictureCoordinate, aspect);
  light = light * (1.0 - board.a) + board.rgb;
  colour = vec4(light, 1.0);
}
