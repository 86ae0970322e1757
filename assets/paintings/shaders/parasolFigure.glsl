// The Parasol's rise and the woman on it, shared by the traced scene and the live clouds (which must not cover
// them). The rise is a broad cap of a sphere; the woman is a distance field in her own frame, a figure 1.626
// high: a long white dress flaring in the wind toward her right, a bodice, arms (the left one raised to the
// parasol's shaft), a head under a straw hat, and the parasol tilted back over her shoulder. The boy beyond
// the crest is the same field made small.

const vec3 parasolRiseCentre = vec3(0.0, -15.0, -4.0);
const float parasolRiseRadius = 16.0;

// The distance along a ray to the rise (the ground around it is the level plane the scene adds).
float parasolRiseHit(vec3 o, vec3 w) {
  const vec3 oc = o - parasolRiseCentre;
  const float b = dot(oc, w), c = dot(oc, oc) - parasolRiseRadius * parasolRiseRadius, d = b * b - c;
  if (d < 0.0) return 1e9;
  const float t = -b - sqrt(d);
  return t > 1e-4 && o.y + w.y * t >= 0.0 ? t : 1e9;
}

float parasolCapsule(vec3 p, vec3 a, vec3 b, float r) {
  const vec3 pa = p - a, ba = b - a;
  return length(pa - ba * clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0)) - r;
}
float parasolEllipsoid(vec3 p, vec3 c, vec3 r) {
  const float k0 = length((p - c) / r), k1 = length((p - c) / (r * r));
  return k0 * (k0 - 1.0) / max(k1, 1e-6);
}

// The parasol in the figure's frame: held up in her raised left hand and tipped back over her shoulder and out
// to her left, so that from the meadow below its pale underside rounds behind her head. `parasolTilt` runs from
// the hand up the shaft to the tip; the canopy is a shallow cap of a sphere whose eight ribs pull the silk in
// between them and whose rim dips to a point at each rib and curves up between, scalloping it.
const vec3 parasolHand = vec3(-0.24, 1.3, 0.17);
const vec3 parasolTilt = vec3(-0.1083, 0.8664, -0.4874);
const float parasolReach = 0.78, parasolDome = 0.62, parasolRimAt = 0.367;

// The canopy's distance, and whether the point lies on one of its ribs.
float parasolCanopy(vec3 p, out bool rib) {
  const vec3 q = p - (parasolHand + parasolTilt * (parasolReach - parasolDome));
  const float along = dot(q, parasolTilt);
  const vec3 across = q - parasolTilt * along;
  const vec3 side = normalize(cross(parasolTilt, vec3(0.0, 0.0, 1.0))), other = cross(parasolTilt, side);
  const float spread = length(across), between = abs(sin(4.0 * atan(dot(across, other), dot(across, side))));
  rib = spread * between < 0.024;
  const float sag = 0.022 * between * smoothstep(0.0, 0.5, spread);
  const float silk = abs(length(q) - parasolDome + sag + 0.005) - 0.005;
  return max(silk, parasolRimAt + 0.04 * between - along) * 0.8;
}

// The figure's parts: 0 dress, 1 skin, 2 hat, 3 the parasol's silk, 4 its ribs, 5 its shaft and tip. `parasol`
// adds the parasol.
float parasolFigure(vec3 p, bool parasol, out int part) {
  // The skirt: rings growing from the waist to the hem, blown toward her right (+x) and back.
  const float y = clamp(p.y, 0.0, 1.0), down = 1.0 - y;
  const vec2 blown = vec2(0.09, -0.05) * down * down;
  const float radius = 0.12 + 0.26 * pow(down, 1.3);
  float skirt = (length((p.xz - blown) / vec2(1.0, 0.85)) - radius) * 0.8;
  skirt = max(skirt, max(-p.y, p.y - 1.02));
  float dress = min(skirt, parasolEllipsoid(p, vec3(0.0, 1.17, 0.0), vec3(0.135, 0.24, 0.1)));
  // Sleeves: the right arm hangs at her side, the left is raised to the shaft.
  dress = min(dress, parasolCapsule(p, vec3(0.15, 1.36, 0.0), vec3(0.19, 1.04, 0.05), 0.045));
  dress = min(dress, parasolCapsule(p, vec3(-0.15, 1.36, 0.0), vec3(-0.21, 1.12, 0.1), 0.045));
  float skin = parasolCapsule(p, vec3(0.19, 1.04, 0.05), vec3(0.2, 0.9, 0.07), 0.032);
  skin = min(skin, parasolCapsule(p, vec3(-0.21, 1.12, 0.1), parasolHand, 0.035));
  skin = min(skin, parasolCapsule(p, vec3(0.0, 1.38, 0.0), vec3(0.0, 1.48, 0.01), 0.045));
  skin = min(skin, parasolEllipsoid(p, vec3(0.0, 1.56, 0.02), vec3(0.085, 0.1, 0.09)));
  const vec3 h = p - vec3(0.0, 1.63, 0.0);
  float hat = max(length(h.xz) - 0.2, abs(h.y) - 0.012);
  hat = min(hat, parasolEllipsoid(p, vec3(0.0, 1.66, 0.0), vec3(0.095, 0.06, 0.095)));
  float silk = 1e9, shaft = 1e9;
  bool rib = false;
  if (parasol) {
    silk = parasolCanopy(p, rib);
    // The shaft runs from a short handle below her hand up through the canopy's middle to a small tip.
    shaft = parasolCapsule(p, parasolHand - parasolTilt * 0.1, parasolHand + parasolTilt * (parasolReach + 0.05),
                           0.009);
    shaft = min(shaft, parasolCapsule(p, parasolHand - parasolTilt * 0.12, parasolHand - parasolTilt * 0.04, 0.014));
    shaft = min(shaft, length(p - parasolHand - parasolTilt * (parasolReach + 0.05)) - 0.015);
  }
  const float nearest = min(min(dress, skin), min(min(hat, silk), shaft));
  part = nearest == dress ? 0 : nearest == skin ? 1 : nearest == hat ? 2 : nearest == shaft ? 5 : rib ? 4 : 3;
  return nearest;
}

// A ray met with a figure of `scale` standing at `place` turned by `turn` (cosine, sine): the distance along the
// ray, or 1e9; the normal (in the world) and the part met.
float parasolFigureHit(vec3 o, vec3 w, vec3 place, vec2 turn, float scale, bool parasol, out vec3 normal,
                       out int part) {
  part = 0;
  normal = vec3(0.0, 1.0, 0.0);
  const vec3 d = (o - place) / scale;
  const vec3 lo = vec3(d.x * turn.x + d.z * turn.y, d.y, -d.x * turn.y + d.z * turn.x);
  const vec3 lw = vec3(w.x * turn.x + w.z * turn.y, w.y, -w.x * turn.y + w.z * turn.x);
  const vec3 low = vec3(parasol ? -0.95 : -0.85, 0.0, -0.9), high = vec3(0.55, parasol ? 2.1 : 1.72, 0.6);
  const vec3 inverse = 1.0 / lw;
  const vec3 t0 = (low - lo) * inverse, t1 = (high - lo) * inverse;
  const vec3 near = min(t0, t1), far = max(t0, t1);
  const float enter = max(max(near.x, near.y), max(near.z, 0.0)), leave = min(min(far.x, far.y), far.z);
  if (enter >= leave) return 1e9;
  // A ray leaving the figure's own surface starts clear of it, so that it does not meet the surface it left.
  float t = max(enter, 0.006);
  for (int step = 0; step < 72 && t < leave; ++step) {
    const float distance = parasolFigure(lo + lw * t, parasol, part);
    if (distance < 0.0015) {
      const vec3 at = lo + lw * t;
      const vec2 e = vec2(0.002, -0.002);
      int unused;
      const vec3 n = normalize(e.xyy * parasolFigure(at + e.xyy, parasol, unused) +
                               e.yyx * parasolFigure(at + e.yyx, parasol, unused) +
                               e.yxy * parasolFigure(at + e.yxy, parasol, unused) +
                               e.xxx * parasolFigure(at + e.xxx, parasol, unused));
      normal = vec3(n.x * turn.x - n.z * turn.y, n.y, n.x * turn.y + n.z * turn.x);
      return t * scale;
    }
    t += max(distance, 0.003);
  }
  return 1e9;
}
