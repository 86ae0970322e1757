#version 460
#extension GL_GOOGLE_include_directive : require
// The toy shop's ten worn tin toys (things 2 to 11), solid and lit by the shop's two brass lamps and the moon
// through the glass, as the values pose them: the wind-up soldier beating his drum (values 0, 1), the monkey
// clashing his cymbals (2), the car rocking on its springs (3), the humming top spinning and nodding (4 to 6), the
// eight chicks pecking round their plate (15 to 30), the carousel's horses going round and rising (7, 8), the bird
// pecking (9), the big wheel turning with its cars swinging (10, 11), the robot turning at the waist (12) and the
// pinwheel (13, 14); and the snow falling before the glass as its clock and drift carry it (31 to 33).
#include "festiveLive.glsl"
#include "festiveSolids.glsl"

const float kPi = 3.14159265;

// The tins' paints and metals, by part number.
const int kRed = 0, kBlue = 1, kGreen = 2, kYellow = 3, kCream = 4, kBlack = 5, kBrass = 6, kTin = 7, kSkin = 8,
          kBrown = 9, kOrange = 10, kGlass = 11, kNavy = 12, kLamp = 13, kPainted = 14;
const vec3 kPaints[14] = vec3[14](vec3(0.6, 0.06, 0.04), vec3(0.07, 0.16, 0.5), vec3(0.07, 0.34, 0.14),
                                  vec3(0.85, 0.6, 0.08), vec3(0.82, 0.78, 0.68), vec3(0.035, 0.035, 0.04),
                                  vec3(0.75, 0.52, 0.18), vec3(0.58, 0.6, 0.62), vec3(0.85, 0.6, 0.45),
                                  vec3(0.36, 0.2, 0.09), vec3(0.9, 0.38, 0.04), vec3(0.05, 0.07, 0.1),
                                  vec3(0.05, 0.07, 0.2), vec3(1.0, 0.75, 0.3));
const float kShines[14] = float[14](50.0, 50.0, 50.0, 50.0, 40.0, 60.0, 90.0, 110.0, 12.0, 10.0, 30.0, 150.0, 40.0, 0.0);
// The nominal height each toy is modelled at; the framing's height scales it.
const float kModelled[10] = float[10](0.3, 0.36, 0.3, 0.2, 0.11, 0.44, 0.17, 0.5, 0.46, 0.13);

vec3 toyPaint;  // the colour of a part painted where it was met (kPainted)

// Toy 0: a wind-up soldier in a red tunic and shako, beating the drum at his waist with two sticks.
void soldier(vec3 o, vec3 w, inout SolidMet m) {
  if (!solidNear(o, w, vec3(0.0, 0.16, 0.02), 0.2)) return;
  for (int k = 0; k < 2; ++k) {
    const float side = k == 0 ? -1.0 : 1.0;
    solidCylinder(o, w, vec3(side * 0.022, 0.0, 0.004), vec3(side * 0.022, 0.03, 0.004), 0.02, kBlack, m);
    solidCapsule(o, w, vec3(side * 0.022, 0.03, 0.0), vec3(side * 0.02, 0.1, 0.0), 0.017, kNavy, m);
    // The arm from the shoulder to the hand, which rises with the stick and comes down on the beat.
    const float lift = 1.0 - clamp(liveValue(k), 0.0, 1.0);
    const vec3 hand = vec3(side * 0.05, 0.15 + 0.03 * lift, 0.05);
    solidCapsule(o, w, vec3(side * 0.047, 0.18, 0.0), hand, 0.013, kRed, m);
    solidSphere(o, w, hand, 0.012, kSkin, m);
    const vec3 tip = hand + 0.075 * normalize(mix(vec3(-side * 0.35, -0.15, 0.9), vec3(-side * 0.25, 0.85, 0.45), lift));
    solidCapsule(o, w, hand, tip, 0.004, kCream, m);
    solidSphere(o, w, tip, 0.007, kCream, m);
  }
  solidCylinder(o, w, vec3(0.0, 0.095, 0.0), vec3(0.0, 0.185, 0.0), 0.041, kRed, m);
  solidEllipsoid(o, w, vec3(0.0, 0.185, 0.0), vec3(0.05, 0.018, 0.04), kRed, m);
  solidCylinder(o, w, vec3(0.0, 0.1, 0.0), vec3(0.0, 0.112, 0.0), 0.043, kCream, m);
  solidSphere(o, w, vec3(0.0, 0.218, 0.0), 0.026, kSkin, m);
  solidCylinder(o, w, vec3(0.0, 0.233, 0.0), vec3(0.0, 0.29, 0.0), 0.025, kBlack, m);
  solidEllipsoid(o, w, vec3(0.0, 0.236, 0.02), vec3(0.022, 0.004, 0.016), kBlack, m);
  solidSphere(o, w, vec3(0.0, 0.264, 0.024), 0.008, kBrass, m);
  solidEllipsoid(o, w, vec3(0.0, 0.302, 0.0), vec3(0.009, 0.02, 0.009), kRed, m);
  // The drum: a white shell between red hoops, its head up, hung before his waist.
  solidCylinder(o, w, vec3(0.0, 0.097, 0.078), vec3(0.0, 0.148, 0.078), 0.046, kCream, m);
  solidCylinder(o, w, vec3(0.0, 0.094, 0.078), vec3(0.0, 0.104, 0.078), 0.048, kRed, m);
  solidCylinder(o, w, vec3(0.0, 0.141, 0.078), vec3(0.0, 0.15, 0.078), 0.048, kRed, m);
  // The clockwork's key in his back.
  solidCylinder(o, w, vec3(0.0, 0.15, -0.035), vec3(0.0, 0.15, -0.07), 0.005, kBrass, m);
  solidEllipsoid(o, w, vec3(0.0, 0.15, -0.072), vec3(0.032, 0.013, 0.004), kBrass, m);
}

// Toy 1: a monkey in a red jacket and fez clashing two brass cymbals.
void monkey(vec3 o, vec3 w, inout SolidMet m) {
  if (!solidNear(o, w, vec3(0.0, 0.15, 0.02), 0.2)) return;
  const float clash = clamp(liveValue(2), 0.0, 1.0);
  for (int k = 0; k < 2; ++k) {
    const float side = k == 0 ? -1.0 : 1.0;
    solidCapsule(o, w, vec3(side * 0.026, 0.015, 0.0), vec3(side * 0.024, 0.09, 0.0), 0.019, kRed, m);
    solidEllipsoid(o, w, vec3(side * 0.026, 0.01, 0.016), vec3(0.02, 0.011, 0.03), kBrown, m);
    const vec3 cymbal = vec3(side * (0.1 - 0.07 * clash), 0.2, 0.05);
    solidCapsule(o, w, vec3(side * 0.045, 0.175, 0.0), cymbal - vec3(side * 0.012, 0.0, 0.0), 0.012, kBrown, m);
    solidCylinder(o, w, cymbal - vec3(side * 0.004, 0.0, 0.0), cymbal + vec3(side * 0.002, 0.0, 0.0), 0.036, kBrass, m);
    solidSphere(o, w, cymbal + vec3(side * 0.002, 0.0, 0.0), 0.01, kBrass, m);
    solidSphere(o, w, vec3(side * 0.041, 0.226, 0.0), 0.014, kSkin, m);
    solidSphere(o, w, vec3(side * 0.012, 0.229, 0.042), 0.006, kBlack, m);
  }
  solidEllipsoid(o, w, vec3(0.0, 0.14, 0.0), vec3(0.05, 0.06, 0.04), kRed, m);
  solidEllipsoid(o, w, vec3(0.0, 0.13, 0.02), vec3(0.034, 0.044, 0.03), kSkin, m);
  solidSphere(o, w, vec3(0.0, 0.222, 0.0), 0.042, kBrown, m);
  solidEllipsoid(o, w, vec3(0.0, 0.214, 0.028), vec3(0.03, 0.025, 0.02), kSkin, m);
  solidCylinder(o, w, vec3(0.0, 0.255, 0.0), vec3(0.0, 0.285, 0.0), 0.021, kRed, m);
  solidSphere(o, w, vec3(0.014, 0.285, 0.0), 0.007, kBlack, m);
}

// Toy 2: a blue tin motor car rocking on its springs, its wheels on the ground.
void car(vec3 o, vec3 w, inout SolidMet m) {
  if (!solidNear(o, w, vec3(0.0, 0.1, 0.0), 0.25)) return;
  for (int k = 0; k < 4; ++k) {
    const vec3 at = vec3(k < 2 ? 0.12 : -0.12, 0.04, k % 2 == 0 ? 0.06 : -0.06);
    const float side = k % 2 == 0 ? 1.0 : -1.0;
    solidCylinder(o, w, at, at + vec3(0.0, 0.0, side * 0.026), 0.04, kBlack, m);
    solidCylinder(o, w, at, at + vec3(0.0, 0.0, side * 0.03), 0.019, kTin, m);
  }
  const vec3 pivot = vec3(0.0, 0.05, 0.0);
  const mat3 into = solidTurnedZ(-0.5 * liveValue(3)), back = solidTurnedZ(0.5 * liveValue(3));
  const vec3 ob = into * (o - pivot) + pivot, wb = into * w;
  SolidMet body = solidBefore(m.t);
  solidBox(ob, wb, vec3(0.0, 0.085, 0.0), vec3(0.18, 0.032, 0.068), kBlue, body);
  solidCylinder(ob, wb, vec3(0.12, 0.06, -0.075), vec3(0.12, 0.06, 0.075), 0.05, kBlue, body);
  solidCylinder(ob, wb, vec3(-0.12, 0.06, -0.075), vec3(-0.12, 0.06, 0.075), 0.05, kBlue, body);
  solidBox(ob, wb, vec3(-0.035, 0.148, 0.0), vec3(0.075, 0.032, 0.06), kBlue, body);
  if (body.part == kBlue) {
    // The cabin's windows between its pillars and under its roof.
    const vec3 p = ob + wb * body.t;
    const bool pane = p.y > 0.128 && p.y < 0.172 && abs(p.x + 0.035) < 0.062 && abs(abs(p.x + 0.035) - 0.018) > 0.008;
    if (pane) body.part = kGlass;
  }
  solidBox(ob, wb, vec3(-0.035, 0.184, 0.0), vec3(0.082, 0.005, 0.066), kCream, body);
  solidBox(ob, wb, vec3(0.181, 0.088, 0.0), vec3(0.004, 0.022, 0.04), kTin, body);
  solidCapsule(ob, wb, vec3(0.192, 0.058, -0.068), vec3(0.192, 0.058, 0.068), 0.007, kTin, body);
  solidCapsule(ob, wb, vec3(-0.192, 0.058, -0.068), vec3(-0.192, 0.058, 0.068), 0.007, kTin, body);
  solidSphere(ob, wb, vec3(0.176, 0.118, 0.046), 0.015, kLamp, body);
  solidSphere(ob, wb, vec3(0.176, 0.118, -0.046), 0.015, kLamp, body);
  solidCylinder(ob, wb, vec3(-0.19, 0.11, 0.0), vec3(-0.215, 0.11, 0.0), 0.035, kBlack, body);
  solidFromTurned(body, back, m);
}

// Toy 3: a humming top, lithographed in bands, spinning on its point and nodding as it goes.
void spinningTop(vec3 o, vec3 w, inout SolidMet m) {
  if (!solidNear(o, w, vec3(0.0, 0.1, 0.0), 0.16)) return;
  const float nod = 1.5 * liveValue(5);
  const mat3 into = solidTurnedX(nod), back = solidTurnedX(-nod);
  const vec3 ot = into * o, wt = into * w;
  SolidMet top = solidBefore(m.t);
  solidCone(ot, wt, vec3(0.0, 0.003, 0.0), vec3(0.0, 0.062, 0.0), 0.004, 0.1, kRed, top);
  solidEllipsoid(ot, wt, vec3(0.0, 0.062, 0.0), vec3(0.1, 0.055, 0.1), kRed, top);
  solidCylinder(ot, wt, vec3(0.0, 0.1, 0.0), vec3(0.0, 0.19, 0.0), 0.008, kTin, top);
  solidSphere(ot, wt, vec3(0.0, 0.195, 0.0), 0.016, kRed, top);
  if (top.part == kRed && top.t < m.t) {
    const vec3 p = ot + wt * top.t;
    if (p.y < 0.185) {
      // Six coloured gores round it, turning with it and running together the faster it spins.
      const float gore = (atan(p.z, p.x) + liveValue(4)) / (2.0 * kPi) * 6.0;
      const vec3 gores[3] = vec3[3](kPaints[kRed], kPaints[kYellow], kPaints[kBlue]);
      const vec3 sharp = gores[int(mod(floor(gore), 3.0))];
      const vec3 mean = (gores[0] + gores[1] + gores[2]) / 3.0;
      toyPaint = mix(sharp, mean, smoothstep(0.15, 0.6, abs(liveValue(6))));
      if (abs(p.y - 0.062) < 0.006) toyPaint = kPaints[kTin];
      top.part = kPainted;
    }
  }
  solidFromTurned(top, back, m);
}

// Toy 4: eight yellow chicks round a green tin plate, each pecking as its eighth of the music plays.
void chicks(vec3 o, vec3 w, inout SolidMet m) {
  if (!solidNear(o, w, vec3(0.0, 0.03, 0.0), 0.22)) return;
  solidCylinder(o, w, vec3(0.0), vec3(0.0, 0.018, 0.0), 0.19, kGreen, m);
  solidCylinder(o, w, vec3(0.0), vec3(0.0, 0.022, 0.0), 0.2, kYellow, m);
  if (m.part == kYellow) {
    const vec3 p = o + w * m.t;
    if (length(p.xz) < 0.18) m.part = kGreen;
  }
  for (int k = 0; k < 8; ++k) {
    const float a = float(k) / 8.0 * 2.0 * kPi;
    const vec3 out_ = vec3(cos(a), 0.0, sin(a)), body = out_ * 0.14 + vec3(0.0, 0.04, 0.0);
    if (!solidNear(o, w, body, 0.045)) continue;
    const float peck = max(sin(liveValue(15 + k)), 0.0) * clamp(liveValue(23 + k), 0.0, 1.0);
    const vec3 head = body - out_ * (0.02 + 0.012 * peck) + vec3(0.0, 0.018 - 0.024 * peck, 0.0);
    solidEllipsoid(o, w, body, vec3(0.022, 0.019, 0.022), kYellow, m);
    solidSphere(o, w, head, 0.013, kYellow, m);
    solidSphere(o, w, head - out_ * 0.013 - vec3(0.0, 0.003, 0.0), 0.005, kOrange, m);
    solidCylinder(o, w, body - vec3(0.0, 0.022, 0.0), body - vec3(0.0, 0.012, 0.0), 0.005, kOrange, m);
  }
}

// Toy 5: a carousel, its striped canopy on a brass pole, four horses going round and rising on their poles.
void carousel(vec3 o, vec3 w, inout SolidMet m) {
  if (!solidNear(o, w, vec3(0.0, 0.23, 0.0), 0.3)) return;
  solidCylinder(o, w, vec3(0.0), vec3(0.0, 0.04, 0.0), 0.17, kRed, m);
  solidCylinder(o, w, vec3(0.0, 0.04, 0.0), vec3(0.0, 0.37, 0.0), 0.012, kBrass, m);
  solidCone(o, w, vec3(0.0, 0.35, 0.0), vec3(0.0, 0.45, 0.0), 0.19, 0.01, kRed, m);
  solidSphere(o, w, vec3(0.0, 0.455, 0.0), 0.013, kBrass, m);
  if (m.part == kRed) {
    const vec3 p = o + w * m.t;
    if (p.y > 0.34) {
      m.part = kPainted;
      toyPaint = fract((atan(p.z, p.x) - liveValue(7)) / (2.0 * kPi) * 12.0) < 0.5 ? kPaints[kRed] : kPaints[kCream];
    } else if (p.y > 0.03) {
      m.part = kBrass;
    }
  }
  for (int k = 0; k < 4; ++k) {
    const float a = liveValue(7) + float(k) * kPi / 2.0;
    const vec3 pole = vec3(0.13 * cos(a), 0.0, 0.13 * sin(a));
    const vec3 centre = pole + vec3(0.0, 0.19 + 0.04 * liveValue(8) * sin(2.0 * a + float(k)), 0.0);
    solidCylinder(o, w, pole + vec3(0.0, 0.04, 0.0), pole + vec3(0.0, 0.36, 0.0), 0.004, kBrass, m);
    if (!solidNear(o, w, centre, 0.08)) continue;
    // The horse's own frame: along its way round (x), up, and out from the pole.
    const mat3 into = solidTurnedY(a + kPi / 2.0), back = solidTurnedY(-(a + kPi / 2.0));
    const vec3 oh = into * (o - centre), wh = into * w;
    const int coat = k % 2 == 0 ? kCream : kBrown;
    SolidMet horse = solidBefore(m.t);
    solidEllipsoid(oh, wh, vec3(0.0), vec3(0.042, 0.021, 0.017), coat, horse);
    solidCapsule(oh, wh, vec3(0.03, 0.008, 0.0), vec3(0.048, 0.04, 0.0), 0.01, coat, horse);
    solidEllipsoid(oh, wh, vec3(0.058, 0.043, 0.0), vec3(0.02, 0.01, 0.009), coat, horse);
    solidCapsule(oh, wh, vec3(0.026, -0.01, 0.0), vec3(0.045, -0.045, 0.0), 0.005, coat, horse);
    solidCapsule(oh, wh, vec3(-0.026, -0.01, 0.0), vec3(-0.048, -0.04, 0.0), 0.005, coat, horse);
    solidEllipsoid(oh, wh, vec3(-0.004, 0.018, 0.0), vec3(0.016, 0.006, 0.019), kRed, horse);
    solidFromTurned(horse, back, m);
  }
}

// Toy 6: a blue tin bird on thin legs pecking at the felt, its head at -x.
void bird(vec3 o, vec3 w, inout SolidMet m) {
  if (!solidNear(o, w, vec3(-0.02, 0.09, 0.0), 0.13)) return;
  for (int k = 0; k < 2; ++k) {
    const float side = k == 0 ? -1.0 : 1.0;
    solidCapsule(o, w, vec3(0.0, 0.006, side * 0.012), vec3(0.002, 0.075, side * 0.012), 0.004, kOrange, m);
    solidEllipsoid(o, w, vec3(-0.01, 0.004, side * 0.012), vec3(0.016, 0.004, 0.006), kOrange, m);
    solidEllipsoid(o, w, vec3(0.006, 0.105, side * 0.024), vec3(0.036, 0.018, 0.008), kNavy, m);
  }
  solidEllipsoid(o, w, vec3(0.0, 0.1, 0.0), vec3(0.05, 0.033, 0.03), kBlue, m);
  solidEllipsoid(o, w, vec3(-0.02, 0.092, 0.0), vec3(0.032, 0.028, 0.026), kYellow, m);
  const mat3 tailInto = solidTurnedZ(-0.45), tailBack = solidTurnedZ(0.45);
  SolidMet tail = solidBefore(m.t);
  solidEllipsoid(tailInto * (o - vec3(0.055, 0.118, 0.0)), tailInto * w, vec3(0.0), vec3(0.04, 0.007, 0.018), kNavy, tail);
  solidFromTurned(tail, tailBack, m);
  // The head on its neck's pivot, bowing down and forward as it pecks.
  const float peck = 0.9 * clamp(liveValue(9), 0.0, 1.0);
  const vec3 pivot = vec3(-0.03, 0.112, 0.0);
  const mat3 into = solidTurnedZ(-peck), back = solidTurnedZ(peck);
  const vec3 oh = into * (o - pivot), wh = into * w;
  SolidMet head = solidBefore(m.t);
  solidSphere(oh, wh, vec3(-0.02, 0.022, 0.0), 0.021, kBlue, head);
  solidCone(oh, wh, vec3(-0.036, 0.02, 0.0), vec3(-0.062, 0.016, 0.0), 0.007, 0.001, kOrange, head);
  solidSphere(oh, wh, vec3(-0.029, 0.028, 0.015), 0.004, kBlack, head);
  solidSphere(oh, wh, vec3(-0.029, 0.028, -0.015), 0.004, kBlack, head);
  solidFromTurned(head, back, m);
}

// Toy 7: a big wheel on red trestles, turning, its six cars hanging level and swinging.
void bigWheel(vec3 o, vec3 w, inout SolidMet m) {
  if (!solidNear(o, w, vec3(0.0, 0.26, 0.0), 0.3)) return;
  const vec3 hub = vec3(0.0, 0.28, 0.0);
  solidBox(o, w, vec3(0.0, 0.01, 0.0), vec3(0.16, 0.01, 0.06), kGreen, m);
  for (int k = 0; k < 4; ++k) {
    const vec3 foot = vec3(k < 2 ? -0.13 : 0.13, 0.02, k % 2 == 0 ? -0.045 : 0.045);
    solidCapsule(o, w, foot, vec3(0.0, hub.y, foot.z), 0.008, kRed, m);
  }
  solidCylinder(o, w, hub - vec3(0.0, 0.0, 0.052), hub + vec3(0.0, 0.0, 0.052), 0.009, kTin, m);
  const float turn = liveValue(10), swing = 0.9 * liveValue(11);
  for (int k = 0; k < 12; ++k) {
    const float a0 = turn + float(k) * kPi / 6.0, a1 = a0 + kPi / 6.0;
    solidCapsule(o, w, hub + 0.2 * vec3(cos(a0), sin(a0), 0.0), hub + 0.2 * vec3(cos(a1), sin(a1), 0.0), 0.006, kYellow, m);
    if (k % 2 == 1) continue;
    const vec3 seat = hub + 0.2 * vec3(cos(a0), sin(a0), 0.0);
    solidCapsule(o, w, hub, seat, 0.004, kTin, m);
    const vec3 car = seat + 0.036 * vec3(sin(swing), -cos(swing), 0.0);
    solidCapsule(o, w, seat, car, 0.003, kTin, m);
    solidCylinder(o, w, car - vec3(0.0, 0.018, 0.0), car + vec3(0.0, 0.01, 0.0), 0.022, k % 4 == 0 ? kBlue : kRed, m);
  }
}

// Toy 8: a tin robot, silver, its chest lithographed with dials, turning at the waist and winding about.
void robot(vec3 o, vec3 w, inout SolidMet m) {
  if (!solidNear(o, w, vec3(0.0, 0.24, 0.0), 0.26)) return;
  for (int k = 0; k < 2; ++k) {
    const float side = k == 0 ? -1.0 : 1.0;
    solidBox(o, w, vec3(side * 0.03, 0.065, 0.0), vec3(0.021, 0.055, 0.028), kTin, m);
    solidBox(o, w, vec3(side * 0.03, 0.012, 0.012), vec3(0.026, 0.012, 0.044), kBlack, m);
  }
  solidBox(o, w, vec3(0.0, 0.133, 0.0), vec3(0.058, 0.014, 0.038), kBlack, m);
  const float turn = liveValue(12);
  const mat3 into = solidTurnedY(turn), back = solidTurnedY(-turn);
  const vec3 ou = into * o, wu = into * w;
  SolidMet upper = solidBefore(m.t);
  solidBox(ou, wu, vec3(0.0, 0.228, 0.0), vec3(0.064, 0.08, 0.044), kTin, upper);
  solidBox(ou, wu, vec3(0.0, 0.24, 0.045), vec3(0.042, 0.042, 0.003), kRed, upper);
  if (upper.part == kRed) {
    // Three dials and a row of buttons on the chest plate.
    const vec3 p = ou + wu * upper.t;
    if (length(p.xy - vec2(-0.018, 0.255)) < 0.012 || length(p.xy - vec2(0.018, 0.255)) < 0.012) upper.part = kCream;
    if (abs(p.y - 0.218) < 0.006 && fract((p.x + 0.04) / 0.016) < 0.6) upper.part = kYellow;
  }
  solidBox(ou, wu, vec3(0.0, 0.352, 0.0), vec3(0.045, 0.038, 0.04), kTin, upper);
  solidCylinder(ou, wu, vec3(-0.018, 0.36, 0.038), vec3(-0.018, 0.36, 0.046), 0.01, kLamp, upper);
  solidCylinder(ou, wu, vec3(0.018, 0.36, 0.038), vec3(0.018, 0.36, 0.046), 0.01, kLamp, upper);
  solidBox(ou, wu, vec3(0.0, 0.332, 0.041), vec3(0.022, 0.005, 0.002), kBlack, upper);
  solidCylinder(ou, wu, vec3(-0.056, 0.355, 0.0), vec3(0.056, 0.355, 0.0), 0.012, kRed, upper);
  solidCapsule(ou, wu, vec3(0.0, 0.39, 0.0), vec3(0.0, 0.43, 0.0), 0.003, kTin, upper);
  solidSphere(ou, wu, vec3(0.0, 0.435, 0.0), 0.009, kRed, upper);
  for (int k = 0; k < 2; ++k) {
    const float side = k == 0 ? -1.0 : 1.0;
    solidSphere(ou, wu, vec3(side * 0.07, 0.29, 0.0), 0.017, kRed, upper);
    solidCapsule(ou, wu, vec3(side * 0.075, 0.285, 0.0), vec3(side * 0.085, 0.185, 0.03), 0.014, kTin, upper);
    solidSphere(ou, wu, vec3(side * 0.086, 0.175, 0.034), 0.015, kBlack, upper);
  }
  solidCylinder(ou, wu, vec3(0.0, 0.23, -0.044), vec3(0.0, 0.23, -0.07), 0.005, kBrass, upper);
  solidEllipsoid(ou, wu, vec3(0.0, 0.23, -0.072), vec3(0.03, 0.012, 0.004), kBrass, upper);
  solidFromTurned(upper, back, m);
}

// Toy 9: a little pinwheel on its stick at the front, its four sails turning, a blur when it turns fast.
void pinwheel(vec3 o, vec3 w, inout SolidMet m) {
  if (!solidNear(o, w, vec3(0.0, 0.07, 0.13), 0.08)) return;
  const vec3 hub = vec3(0.0, 0.1, 0.136);
  solidCylinder(o, w, vec3(0.0, 0.0, 0.13), vec3(0.0, 0.1, 0.13), 0.003, kBrown, m);
  solidSphere(o, w, hub, 0.005, kBrass, m);
  const vec3 sails[4] = vec3[4](kPaints[kRed], kPaints[kBlue], kPaints[kYellow], kPaints[kGreen]);
  if (abs(liveValue(14)) > 0.9) {
    SolidMet disc = solidBefore(m.t);
    solidCylinder(o, w, hub - vec3(0.0, 0.0, 0.002), hub + vec3(0.0, 0.0, 0.002), 0.045, kPainted, disc);
    if (disc.part >= 0 && disc.t < m.t) {
      const vec3 p = o + w * disc.t - hub;
      toyPaint = mix((sails[0] + sails[1] + sails[2] + sails[3]) / 4.0, kPaints[kCream], 0.3 * smoothstep(0.03, 0.045, length(p.xy)));
      m = disc;
    }
    return;
  }
  for (int k = 0; k < 4; ++k) {
    const float a = liveValue(13) + float(k) * kPi / 2.0;
    const mat3 into = solidTurnedZ(a), back = solidTurnedZ(-a);
    SolidMet sail = solidBefore(m.t);
    solidEllipsoid(into * (o - hub), into * w, vec3(0.023, 0.006, 0.0), vec3(0.023, 0.011, 0.002), kPainted, sail);
    if (sail.part >= 0 && sail.t < m.t) toyPaint = sails[k];
    solidFromTurned(sail, back, m);
  }
}

void toy(int i, vec3 o, vec3 w, inout SolidMet m) {
  switch (i) {
    case 0: soldier(o, w, m); break;
    case 1: monkey(o, w, m); break;
    case 2: car(o, w, m); break;
    case 3: spinningTop(o, w, m); break;
    case 4: chicks(o, w, m); break;
    case 5: carousel(o, w, m); break;
    case 6: bird(o, w, m); break;
    case 7: bigWheel(o, w, m); break;
    case 8: robot(o, w, m); break;
    default: pinwheel(o, w, m); break;
  }
}

// The nearest toy the eye meets at this pixel, lit; false where it meets none.
bool toys(out vec3 c) {
  const vec3 eye = frame.rows[0].xyz, way = viewThrough(pictureCoordinate);
  SolidMet near = solidNone();
  vec3 normal = vec3(0.0, 1.0, 0.0), paint = vec3(0.0);
  float floorY = 0.0;
  for (int i = 0; i < 10; ++i) {
    const int thing = 2 + i;
    const vec4 place = frame.rows[15 + thing], turn = frame.rows[63 + thing];
    if (place.w < 0.5) continue;
    const float height = thingSize(thing).y, scale = height > 0.0 ? height / kModelled[i] : 1.0;
    const vec3 d = eye - place.xyz;
    const vec3 o = vec3(d.x * turn.x + d.z * turn.y, d.y, -d.x * turn.y + d.z * turn.x) / scale;
    const vec3 w = vec3(way.x * turn.x + way.z * turn.y, way.y, -way.x * turn.y + way.z * turn.x);
    SolidMet met = solidBefore(near.t / scale);
    toy(i, o, w, met);
    if (met.part < 0) continue;
    near = SolidMet(met.t * scale, met.normal, met.part);
    normal = vec3(met.normal.x * turn.x - met.normal.z * turn.y, met.normal.y, met.normal.x * turn.y + met.normal.z * turn.x);
    paint = met.part == kPainted ? toyPaint : kPaints[min(met.part, 13)];
    floorY = place.y;
  }
  if (near.part < 0) return false;
  if (near.part == kLamp) {
    c = vec3(1.0, 0.8, 0.45);
    return true;
  }
  const vec3 at = eye + way * near.t;
  const float shine = near.part == kPainted ? 50.0 : kShines[min(near.part, 13)];
  // Less of the room's light reaches a toy's foot, down among the felt.
  const float foot = mix(0.55, 1.0, smoothstep(0.0, 0.05, at.y - floorY));
  c = solidLit(at, normalize(normal), way, paint * foot, shine, 0.3);
  return true;
}

void main() {
  // The snow falls before the glass, over the toys.
  float bright = 0.0;
  if (festiveFlake(liveValue(31) * 8.0, 0.05 + 0.2 * liveValue(33), liveValue(32), bright)) {
    colour = vec4(vec3(0.88, 0.9, 0.96) * bright, 1.0);
    return;
  }
  vec3 c;
  if (toys(c)) {
    colour = vec4(c, 1.0);
    return;
  }
  discard;
}
