// The fireplace the hearth burns in, as distances: the brick surround and firebox, the hearth stone and the floor,
// the mantel, the bed of coals, the three round logs, the copper kettle's body and the chestnut pan. Positions in metres: x right, y up, z towards the viewer; the firebox opens at z = 0.2.
const int kBrick = 1, kBark = 2, kCutWood = 3, kCoals = 4, kStone = 5, kFloor = 6, kCopper = 7, kIron = 8,
          kPlaster = 9, kMantel = 10;

float boxDistance(vec3 p, vec3 centre, vec3 halfSize) {
  const vec3 q = abs(p - centre) - halfSize;
  return length(max(q, 0.0)) + min(max(q.x, max(q.y, q.z)), 0.0);
}

float capsuleDistance(vec3 p, vec3 a, vec3 b, float r) {
  const vec3 pa = p - a, ba = b - a;
  return length(pa - ba * clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0)) - r;
}

// Log i's ends and radius.
void woodLog(int i, out vec3 a, out vec3 b, out float r) {
  if (i == 0) {
    a = vec3(-0.22, 0.127, -0.135); b = vec3(0.23, 0.131, -0.175); r = 0.065;
  } else if (i == 1) {
    a = vec3(-0.215, 0.128, 0.045); b = vec3(0.225, 0.125, 0.005); r = 0.062;
  } else {
    a = vec3(0.195, 0.2, -0.095); b = vec3(-0.175, 0.195, -0.03); r = 0.078;
  }
}

// The way the sawn end of a log lying along `u` faces out of it: `side` -1 at its first end, 1 at its second.
// Firewood is sawn across at a slant, each end turned towards the room, so the eye, which stands between the
// ends of every log, sees their pale cut wood instead of only their bark.
vec3 sawnFacing(vec3 u, float side) { return normalize(side * u + vec3(0.0, 0.0, 0.42)); }

// The distance to log i, a round log with its ends sawn across; `endGrain` tells whether a sawn end is the
// nearest part. Every log is drawn round with its bark all the way round: a split face turned to the eye reads
// as a flat board, not as firewood.
float logDistance(vec3 p, int i, out bool endGrain) {
  vec3 a, b;
  float r;
  woodLog(i, a, b, r);
  const vec3 u = normalize(b - a);
  const float round_ = length(p - a - u * dot(p - a, u)) - r;
  const float ends = max(dot(p - a, sawnFacing(u, -1.0)), dot(p - b, sawnFacing(u, 1.0)));
  // The sawn edges burnt round, so each end's outline curves into the bark instead of a square corner; the
  // bark wraps that curve, so the cut wood is the end's flat face.
  const float edge = 0.3 * r;
  endGrain = ends > round_ + 0.5 * edge;
  const vec2 inner = vec2(round_, ends) + edge;
  return length(max(inner, 0.0)) + min(max(inner.x, inner.y), 0.0) - edge;
}

// The bed of coals and ash under the logs, lumpy.
float coalsDistance(vec3 p) {
  const vec2 spread = vec2(p.x / 0.34, (p.z + 0.07) / 0.2);
  const float mound = 0.034 * max(0.0, 1.0 - dot(spread, spread));
  const float lumps = 0.006 * sin(p.x * 160.0 + 2.0 * sin(p.z * 120.0)) * sin(p.z * 150.0 + 1.7 * sin(p.x * 90.0));
  return (p.y - mound - lumps) * 0.7;
}

// The kettle's round body.
float kettleBodyDistance(vec3 p) {
  const vec3 q = (p - vec3(-0.3, 0.085, 0.45)) / vec3(0.088, 0.085, 0.088);
  return (length(q) - 1.0) * 0.08;
}

// The kettle's spout, a rod with rounded ends running out of its body.
const vec3 kKettleSpoutStart = vec3(-0.235, 0.075, 0.458), kKettleSpoutEnd = vec3(-0.152, 0.186, 0.485);
const float kKettleSpoutRadius = 0.01;

float kettleSpoutDistance(vec3 p) { return capsuleDistance(p, kKettleSpoutStart, kKettleSpoutEnd, kKettleSpoutRadius); }

// The parts fixed to the kettle's body: its foot, its spout and its handle.
float kettleFittingsDistance(vec3 p) {
  const float foot = boxDistance(p, vec3(-0.3, 0.006, 0.45), vec3(0.05, 0.006, 0.05)) - 0.004;
  const float spout = kettleSpoutDistance(p);
  const vec3 h = p - vec3(-0.3, 0.175, 0.45);
  const float handle = max(length(vec2(length(h.xy) - 0.065, h.z)) - 0.006, -h.y);
  return min(foot, min(spout, handle));
}

float kettleDistance(vec3 p) { return min(kettleBodyDistance(p), kettleFittingsDistance(p)); }

float panDistance(vec3 p) {
  const vec3 q = p - vec3(0.135, 0.072, 0.175);
  const float rim = length(q.xz);
  const float shell = max(abs(max(rim - 0.102, -q.y)) - 0.003, q.y - 0.022);
  const float handle = capsuleDistance(p, vec3(0.235, 0.088, 0.2), vec3(0.42, 0.1, 0.36), 0.008);
  const float trivet = capsuleDistance(p, vec3(0.135, 0.0, 0.175), vec3(0.135, 0.07, 0.175), 0.01);
  return min(min(shell, handle), trivet);
}

// The fireplace and room without the logs, coals and hearth things: a brick chimney breast standing 0.2 m out of
// a plastered wall, its firebox, the hearth stone before it, the floor and the mantel shelf.
float roomDistance(vec3 p, out int material) {
  const float cavity = boxDistance(p, vec3(0.0, 0.31, -0.06), vec3(0.42, 0.31, 0.27));
  const float breast = boxDistance(p, vec3(0.0, 0.5, -0.2), vec3(0.8, 0.8, 0.4));
  float d = max(min(breast, p.z), -cavity);
  material = abs(p.x) > 0.805 ? kPlaster : kBrick;
  const float stone = boxDistance(p, vec3(0.0, -0.025, 0.45), vec3(0.82, 0.025, 0.26)) - 0.004;
  if (stone < d) { d = stone; material = kStone; }
  const float floorPlane = p.y + 0.05;
  if (floorPlane < d) { d = floorPlane; material = kFloor; }
  const float mantel = boxDistance(p, vec3(0.0, 0.7, 0.27), vec3(0.9, 0.035, 0.08)) - 0.004;
  if (mantel < d) { d = mantel; material = kMantel; }
  return d;
}

// The whole static scene: its distance and its material (a log's sawn end is cut wood, its sides bark).
float placeDistance(vec3 p, out int material) {
  float d = roomDistance(p, material);
  [[dont_unroll]] for (int i = 0; i < 3; ++i) {
    bool endGrain;
    const float log = logDistance(p, i, endGrain);
    if (log < d) { d = log; material = endGrain ? kCutWood : kBark; }
  }
  const float coals = max(coalsDistance(p), boxDistance(p, vec3(0.0, 0.02, -0.06), vec3(0.41, 0.06, 0.26)));
  if (coals < d) { d = coals; material = kCoals; }
  const float kettle = kettleDistance(p);
  if (kettle < d) { d = kettle; material = kCopper; }
  const float pan = panDistance(p);
  if (pan < d) { d = pan; material = kIron; }
  return d;
}
