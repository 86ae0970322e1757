// The solid pieces Ze Zero's live draws build their ships and their derrick from, met along a way: convex pieces
// cut by planes, upright boxes and round posts, each with its paint, lit by the sun of the framing's far light.
// Include after paintingLive.glsl.
#ifndef LA_BOCA_PIECES_GLSL
#define LA_BOCA_PIECES_GLSL

struct Seen {
  float t;
  vec3 normal, paint;
};

// A convex piece along a way: each plane (normal n, reach d) keeps the side where dot(n, p) <= d. The way enters
// at the latest plane it crosses inwards and leaves at the first it crosses outwards.
struct Piece {
  float enter, leave;
  vec3 normal;
};
Piece wholeWay() { return Piece(-1e9, 1e9, vec3(0.0)); }
void cut(vec3 from, vec3 way, vec3 n, float d, inout Piece piece) {
  const float facing = dot(n, way), room = d - dot(n, from);
  if (abs(facing) < 1e-7) {
    if (room < 0.0) piece.enter = 1e9;
    return;
  }
  const float t = room / facing;
  if (facing < 0.0) {
    if (t > piece.enter) piece.enter = t, piece.normal = n;
  } else {
    piece.leave = min(piece.leave, t);
  }
}
void takePiece(Piece piece, vec3 paint, inout Seen seen) {
  if (piece.enter > 1e-3 && piece.enter < piece.leave && piece.enter < seen.t) {
    seen = Seen(piece.enter, normalize(piece.normal), paint);
  }
}
// An upright box as a piece.
void boxPiece(vec3 from, vec3 way, vec3 low, vec3 high, vec3 paint, inout Seen seen) {
  Piece piece = wholeWay();
  cut(from, way, vec3(1, 0, 0), high.x, piece);
  cut(from, way, vec3(-1, 0, 0), -low.x, piece);
  cut(from, way, vec3(0, 1, 0), high.y, piece);
  cut(from, way, vec3(0, -1, 0), -low.y, piece);
  cut(from, way, vec3(0, 0, 1), high.z, piece);
  cut(from, way, vec3(0, 0, -1), -low.z, piece);
  takePiece(piece, paint, seen);
}
// An upright round post (a funnel, a mast) from `low` to `high` at (x, z).
void postPiece(vec3 from, vec3 way, vec2 at, float radius, float low, float high, vec3 paint, inout Seen seen) {
  const vec2 o = from.xz - at, w = way.xz;
  const float a = dot(w, w), b = dot(o, w), c = dot(o, o) - radius * radius, d = b * b - a * c;
  if (a < 1e-9 || d < 0.0) return;
  const float t = (-b - sqrt(d)) / a;
  const float y = from.y + way.y * t;
  if (t > 1e-3 && t < seen.t && y > low && y < high) {
    seen = Seen(t, normalize(vec3(o + w * t, 0.0).xzy), paint);
  }
}

// A stripe of `share` of each unit, evened over the pixel it falls in, 0..1.
float evenStripe(float x, float share) {
  const float width = max(fwidth(x), 1e-4);
  const float f = fract(x);
  const float inside = clamp((min(f, share - f) + 0.5 * width) / width, 0.0, 1.0);
  return mix(inside, share, smoothstep(0.35, 0.7, width));
}

vec3 sunWay() {
  const float azimuth = frame.rows[3].x, elevation = max(frame.rows[3].y, 0.05);
  return normalize(vec3(cos(elevation) * sin(azimuth), sin(elevation), -cos(elevation) * cos(azimuth)));
}

// A piece in the sun, with the sky's light from above.
vec3 litShip(Seen seen) {
  const float sun = max(dot(seen.normal, sunWay()), 0.0);
  return seen.paint * (0.38 + 0.62 * sun * min(frame.rows[3].z, 1.5)) + 0.05 * max(seen.normal.y, 0.0);
}

#endif
