// The toll plaza at night, seen by the eye of the frame block: eight lanes of a bridge's road running along x,
// a row of booths on islands between the lanes with a gate arm across each lane, and the cars of each lane as
// boxes: a ray meets the roofs' plane first, then the road, and a road point inside a car's footprint shows
// the car's side. The scene answers the lit colour and, apart, the lights (lamps, head and tail lights, lane
// signals) that glow.
layout(std430, set = 0, binding = 16) readonly buffer Plaza {
  vec4 view;
  vec4 eye;
  vec4 across;
  vec4 upward;
  vec4 forward;
  float counts[8];
  float lifts[8];
  vec4 cars[8 * 48];
} plaza;

const float kLaneWidth = 3.6;
const float kGateLine = -5.0;
const float kBoothFront = -6.0;
const float kBoothBack = -10.0;
const float kCarHeight = 1.45;
const float kArmHeight = 1.05;
const float kBoothHeight = 2.7;

const vec3 kPaints[12] = vec3[12](vec3(0.60, 0.05, 0.04), vec3(0.85, 0.85, 0.82), vec3(0.05, 0.05, 0.06),
    vec3(0.10, 0.22, 0.55), vec3(0.45, 0.47, 0.50), vec3(0.75, 0.55, 0.10), vec3(0.08, 0.30, 0.18),
    vec3(0.30, 0.05, 0.25), vec3(0.90, 0.35, 0.05), vec3(0.15, 0.45, 0.60), vec3(0.55, 0.50, 0.42),
    vec3(0.20, 0.20, 0.22));

// The lane colours of the signals: one for each band.
const vec3 kLaneColours[8] = vec3[8](vec3(1.0, 0.25, 0.2), vec3(1.0, 0.75, 0.2), vec3(0.6, 1.0, 0.25),
    vec3(0.2, 1.0, 0.6), vec3(0.2, 0.8, 1.0), vec3(0.3, 0.4, 1.0), vec3(0.75, 0.35, 1.0), vec3(1.0, 0.35, 0.7));

vec2 carSize(float kind) {
  if (kind < 0.5) return vec2(4.75, 1.85);
  if (kind < 1.5) return vec2(4.85, 1.95);
  if (kind < 2.5) return vec2(5.6, 2.02);
  return vec2(5.3, 2.0);
}

float carHeight(float kind) { return kind < 0.5 ? 1.45 : kind < 1.5 ? 1.74 : kind < 2.5 ? 1.88 : 2.0; }

int laneAt(float z) { return int(floor(z / kLaneWidth + 4.0)); }
float laneCentre(int lane) { return (float(lane) - 3.5) * kLaneWidth; }

// The car of a lane standing over road x: its index, or -1. Cars are in queue order, the first farthest along.
int carOver(int lane, float x) {
  const int count = int(plaza.counts[lane]);
  for (int i = 0; i < count; ++i) {
    const vec4 car = plaza.cars[lane * 48 + i];
    const float halfLength = 0.5 * carSize(car.y).x;
    if (car.x - halfLength > x) continue;
    if (car.x + halfLength < x) break;
    return i;
  }
  return -1;
}

struct Seen {
  vec3 colour;
  vec3 glow;
};

float band(float v, float width) { return smoothstep(width, 0.0, abs(v)); }

// The road at (x, z): asphalt, lane lines, the islands and the light of the lamps and headlights on it.
vec3 road(vec2 at, inout vec3 glow, float clock) {
  const float edge = 4.0 * kLaneWidth;
  const float grit = fract(sin(dot(floor(at * 4.0), vec2(12.9898, 78.233))) * 43758.5453);
  vec3 colour = vec3(0.022, 0.022, 0.026) * (0.9 + 0.1 * grit);
  if (abs(at.y) > edge) {
    const float barrier = band(abs(at.y) - edge - 0.6, 0.5);
    colour = mix(colour, vec3(0.10, 0.10, 0.11), barrier);
    glow += vec3(1.0, 0.75, 0.45) * band(fract(at.x / 12.0) * 12.0 - 6.0, 0.35) * barrier * 0.6;
    return colour;
  }
  const float fromLine = (fract(at.y / kLaneWidth + 0.5) - 0.5) * kLaneWidth;
  const float dashes = at.x > kBoothBack - 2.0 && at.x < 4.0 ? 0.0 : step(0.5, fract(at.x / 9.0));
  const bool island = at.x > kBoothBack - 1.5 && at.x < kBoothFront + 1.0 && abs(fromLine) < 0.7;
  if (island) {
    colour = vec3(0.09, 0.085, 0.08);
    colour += vec3(0.8, 0.6, 0.1) * band(fromLine, 0.12) * 0.25;
  } else {
    colour += vec3(0.55) * band(fromLine, 0.08) * dashes;
    colour += vec3(0.6, 0.55, 0.4) * band(at.x - kGateLine - 0.4, 0.12) * 0.5;  // the stop line
  }
  // The canopy's lamps pool light around the booths.
  const float pool = exp(-pow((at.x - (kBoothBack + kBoothFront) * 0.5) / 9.0, 2.0));
  colour += vec3(0.55, 0.45, 0.32) * pool * 0.25;
  return colour;
}

// One car seen at road point `at` through its roof (roof true) or its side, with its lights.
vec3 carColour(vec4 car, vec2 at, bool roof, inout vec3 glow) {
  const vec2 size = carSize(car.y);
  const float along = (at.x - car.x) / (0.5 * size.x);  // -1 rear, 1 front
  const float sideways = (at.y - laneCentre(laneAt(at.y))) / (0.5 * size.y);
  vec3 paint = kPaints[int(clamp(car.z, 0.0, 11.0))] * (0.8 + 0.4 * car.w);
  if (roof) {
    const bool glass = (along > 0.25 && along < 0.55) || (along < -0.55 && along > -0.8);
    const float sheen = 0.6 + 0.4 * (1.0 - abs(sideways));
    vec3 colour = glass ? vec3(0.02, 0.03, 0.04) + vec3(0.1, 0.09, 0.08) * sheen * 0.3 : paint * sheen * 0.45;
    return colour;
  }
  vec3 colour = paint * 0.18;
  if (along > 0.88) glow += vec3(1.0, 0.95, 0.8) * band(abs(sideways) - 0.7, 0.25) * 2.0;
  if (along < -0.9) glow += vec3(1.0, 0.05, 0.02) * band(abs(sideways) - 0.7, 0.3) * 1.4;
  return colour;
}

// The light a lane's cars throw on the road ahead of them.
vec3 headlights(int lane, vec2 at) {
  if (lane < 0 || lane > 7) return vec3(0.0);
  vec3 light = vec3(0.0);
  const int count = min(int(plaza.counts[lane]), 48);
  for (int i = 0; i < count; ++i) {
    const vec4 car = plaza.cars[lane * 48 + i];
    const float front = car.x + 0.5 * carSize(car.y).x;
    const float ahead = at.x - front;
    if (ahead < -1.0) continue;
    if (ahead > 0.0 && ahead < 30.0) {
      const float spread = 1.0 + ahead * 0.12;
      const float beam = exp(-pow((at.y - laneCentre(lane)) / spread, 2.0)) * exp(-ahead / 12.0);
      light += vec3(1.0, 0.9, 0.7) * beam * 0.35;
    }
    break;
  }
  return light;
}

// The bridge beyond the road: the railing along each side of the deck with a lamp post every 12 m, the deck's
// concrete edge under it, and the dark river far below, rippling, with the lamps' light trembling on it in
// streaks. Seen beyond the deck from the eye along `direction`.
const float kRailSide = 4.0 * kLaneWidth + 1.1;
const float kDeckSide = 4.0 * kLaneWidth + 1.3;
const float kRailHeight = 1.1;
const float kLampHeight = 8.5;
const float kDeckDepth = 1.6;
const float kRiverDepth = 22.0;
const float kLampSpacing = 12.0;

float lampPostFrom(float x) { return (fract(x / kLampSpacing) - 0.5) * kLampSpacing; }

const vec3 kBridgeLamp = vec3(1.0, 0.72, 0.4);

Seen bridgeBeyond(vec3 eye, vec3 direction, float side, float clock) {
  Seen seen = Seen(vec3(0.0), vec3(0.0));
  const vec3 lampLight = kBridgeLamp;
  // The railing's plane: posts, a top rail and a mid rail, and the tall lamp posts with their lamps.
  const float toRail = (side * kRailSide - eye.z) / direction.z;
  const vec3 rail = eye + direction * toRail;
  if (toRail > 0.0 && rail.y > 0.0 && rail.y < kLampHeight + 0.4) {
    const float fromLamp = lampPostFrom(rail.x);
    if (rail.y > kLampHeight - 0.3 && abs(fromLamp) < 0.5) {
      seen.colour = vec3(0.05);
      seen.glow = lampLight * 3.0;
      return seen;
    }
    if (abs(fromLamp) < 0.14) {
      seen.colour = vec3(0.09, 0.09, 0.1) + lampLight * 0.12 * smoothstep(kLampHeight - 3.0, kLampHeight, rail.y);
      return seen;
    }
  }
  // The parapet: its capped top, then its outer face, lit in pools under the lamps.
  const float toCap = (kRailHeight - eye.y) / direction.y;
  const vec3 cap = eye + direction * toCap;
  if (abs(cap.z) > kRailSide - 0.4 && abs(cap.z) < kRailSide) {
    const float fromLamp = lampPostFrom(cap.x);
    seen.colour = vec3(0.2, 0.2, 0.21) + lampLight * 0.25 * exp(-fromLamp * fromLamp / 25.0);
    return seen;
  }
  if (toRail > 0.0 && rail.y > 0.0 && rail.y < kRailHeight) {
    const float fromLamp = lampPostFrom(rail.x);
    seen.colour = vec3(0.07, 0.07, 0.075) + lampLight * 0.1 * exp(-fromLamp * fromLamp / 25.0);
    return seen;
  }
  // The deck's edge, a concrete beam catching the lamps' light.
  const float toDeck = (side * kDeckSide - eye.z) / direction.z;
  const vec3 deck = eye + direction * toDeck;
  if (toDeck > 0.0 && deck.y < 0.0 && deck.y > -kDeckDepth) {
    const float fromLamp = lampPostFrom(deck.x);
    seen.colour = vec3(0.05, 0.05, 0.055) + lampLight * 0.1 * exp(-fromLamp * fromLamp / 30.0);
    seen.colour *= deck.y > -0.15 ? 1.6 : 1.0;
    return seen;
  }
  // The river far below.
  const vec2 water = (eye + direction * ((-kRiverDepth - eye.y) / direction.y)).xz;
  const float off = abs(water.y) - kDeckSide;
  const float ripple = sin(water.y * 1.3 - clock * 1.1 + 3.0 * sin(water.x * 0.17 + water.y * 0.05 + clock * 0.3)) *
                       sin(water.x * 0.7 + 2.5 * sin(water.y * 0.23 - clock * 0.5));
  seen.colour = vec3(0.003, 0.006, 0.016) + vec3(0.004, 0.007, 0.012) * (0.5 + 0.5 * ripple);
  const float fromLamp = lampPostFrom(water.x);
  const float streak = exp(-fromLamp * fromLamp / 0.8) * exp(-max(off, 0.0) / 25.0);
  seen.colour += lampLight * streak * smoothstep(0.3, 0.9, ripple) * 0.3;
  return seen;
}

vec3 plazaRay(vec2 picture) {
  const float aspect = plaza.view.x, zoom = plaza.view.y;
  const vec2 p = vec2((picture.x * 2.0 - 1.0) * aspect, 1.0 - picture.y * 2.0);
  return normalize(plaza.forward.xyz + zoom * (p.x * plaza.across.xyz + p.y * plaza.upward.xyz));
}

// What stands over the road or lies beyond its deck at `picture`: the sky, the booths with their signals, the
// gate arms and the bridge beyond the railing. False where the road and its cars are seen.
bool plazaOverRoad(vec2 picture, out Seen seen) {
  const vec3 direction = plazaRay(picture);
  const vec3 eye = plaza.eye.xyz;
  seen = Seen(vec3(0.0), vec3(0.0));
  if (direction.y > -0.01) {
    seen.colour = vec3(0.01, 0.015, 0.04);
    return true;
  }
  // The lamps' heads over the parapets, the highest things on the bridge.
  const vec2 lampAt = (eye + direction * ((kLampHeight - eye.y) / direction.y)).xz;
  const vec2 fromHead = vec2(lampPostFrom(lampAt.x), abs(lampAt.y) - (kRailSide - 0.3));
  if (dot(fromHead, fromHead) < 0.45 * 0.45) {
    seen.colour = vec3(0.05);
    seen.glow = kBridgeLamp * 3.0;
    return true;
  }
  // The booths' roofs and their lane signals.
  const vec2 boothAt = (eye + direction * ((kBoothHeight - eye.y) / direction.y)).xz;
  const float fromIsland = (fract(boothAt.y / kLaneWidth + 0.5) - 0.5) * kLaneWidth;
  if (abs(boothAt.y) < 4.0 * kLaneWidth + 0.5 && abs(fromIsland) < 0.65 && boothAt.x > kBoothBack &&
      boothAt.x < kBoothFront) {
    const int lane = clamp(laneAt(boothAt.y + 0.5 * kLaneWidth) - 1, 0, 7);
    const float lift = plaza.lifts[lane];
    seen.colour = vec3(0.16, 0.17, 0.19) + vec3(0.05) * step(abs(fromIsland), 0.5);
    const vec2 lamp = vec2(boothAt.x - kBoothFront + 0.6, fromIsland);
    const float signal = exp(-dot(lamp, lamp) / 0.08);
    seen.glow += mix(vec3(1.0, 0.1, 0.05), kLaneColours[lane], lift) * signal * 2.5;
    return true;
  }
  // The gate arms at the waiting line, each raised by its lane's lift.
  const vec2 armAt = (eye + direction * ((kArmHeight - eye.y) / direction.y)).xz;
  const int armLane = laneAt(armAt.y - 0.0);
  if (armLane >= 0 && armLane < 8 && abs(armAt.x - kGateLine) < 0.09 + 0.05) {
    const float fromLeft = armAt.y - (laneCentre(armLane) - 0.5 * kLaneWidth + 0.6);
    const float reach = 3.0 * cos(plaza.lifts[armLane] * 1.45);
    if (fromLeft > 0.0 && fromLeft < reach) {
      const float stripe = step(0.5, fract(fromLeft / 0.6));
      seen.colour = mix(vec3(0.7, 0.05, 0.03), vec3(0.85), stripe) * 0.5;
      seen.glow += kLaneColours[armLane] * plaza.lifts[armLane] * 0.3;
      return true;
    }
  }
  const vec2 at = (eye + direction * (-eye.y / direction.y)).xz;
  if (abs(at.y) > kRailSide) {
    seen = bridgeBeyond(eye, direction, sign(at.y), plaza.view.z);
    return true;
  }
  return false;
}

// The road at `picture` and the cars on it, their roofs seen from above or their sides.
Seen plazaRoad(vec2 picture) {
  const vec3 direction = plazaRay(picture);
  const vec3 eye = plaza.eye.xyz;
  const float clock = plaza.view.z;
  Seen seen = Seen(vec3(0.0), vec3(0.0));
  // The roofs' plane: a car there is seen from above.
  const vec2 roofAt = (eye + direction * ((kCarHeight + 0.25 - eye.y) / direction.y)).xz;
  const int roofLane = laneAt(roofAt.y);
  if (roofLane >= 0 && roofLane < 8 && abs(roofAt.y - laneCentre(roofLane)) < 0.85) {
    const int car = carOver(roofLane, roofAt.x);
    if (car >= 0) {
      const vec4 record = plaza.cars[roofLane * 48 + car];
      const float halfLength = 0.5 * carSize(record.y).x;
      if (abs(roofAt.x - record.x) < halfLength - 0.5) {
        seen.colour = carColour(record, roofAt, true, seen.glow);
        return seen;
      }
    }
  }
  // The road, and the side of a car standing on it.
  const vec2 at = (eye + direction * (-eye.y / direction.y)).xz;
  const int lane = laneAt(at.y);
  if (lane >= 0 && lane < 8 && abs(at.y - laneCentre(lane)) < 0.95) {
    const int car = carOver(lane, at.x);
    if (car >= 0) {
      seen.colour = carColour(plaza.cars[lane * 48 + car], at, false, seen.glow);
      return seen;
    }
  }
  seen.colour = road(at, seen.glow, clock);
  seen.colour += headlights(lane, at) * 0.25;
  seen.glow += headlights(lane, at) * 0.05;
  return seen;
}

Seen plazaScene(vec2 picture) {
  Seen seen;
  if (plazaOverRoad(picture, seen)) return seen;
  return plazaRoad(picture);
}

// A film-like finish: a touch of vignette.
vec3 plazaFinish(vec3 colour, vec2 picture) {
  const vec2 centred = picture - 0.5;
  return colour * (1.0 - 0.35 * dot(centred, centred));
}
