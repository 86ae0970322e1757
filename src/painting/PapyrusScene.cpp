/*
 * Paints the marsh back to front from a read-only marsh state: the stalks' spring positions as
 * their leans, the ripples' travel, the active flyers and the kingfishers. Every shape is a path
 * in canvas units, filled or stroked at once. Stems and umbel rays are split into pieces.stem and
 * pieces.ray straight segments. leanedPoint moves every stem, leaf and umbel point by one lean, so
 * a stalk bends as one piece. composeScene fixes the drawing order, so later shapes cover earlier
 * ones.
 */
#include "painting/PapyrusScene.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "painting/PapyrusBirds.h"
#include "painting/PapyrusColours.h"

namespace lum {

// Each stalk is base x and y, head x and y, then umbel size. Every head stands above its base
// (smaller y), 66 to 464 units up, so leanedPoint's division by the height is by a positive
// number.
const std::array<PapyrusStalk, 15> kRightStalks{{
    {559, 590, 522, 501, 34}, {589, 585, 573, 465, 40}, {632, 581, 640, 515, 29}, {746, 581, 577, 416, 48},
    {786, 583, 615, 304, 69}, {827, 581, 724, 345, 47}, {855, 582, 688, 198, 73}, {900, 586, 775, 240, 62},
    {938, 583, 824, 119, 72}, {976, 585, 886, 205, 69}, {1010, 584, 946, 286, 53}, {1027, 580, 1020, 411, 48},
    {1069, 580, 1019, 172, 61}, {1100, 582, 1103, 232, 49}, {1127, 580, 1127, 379, 43},
}};
// Listed right to left, base x 230 down to 52; composeScene gives them shapes 3 to 7.
const std::array<PapyrusStalk, 5> kLeftStalks{{
    {230, 604, 212, 464, 24}, {182, 606, 158, 434, 30}, {140, 605, 124, 474, 22}, {98, 607, 70, 414, 33},
    {52, 606, 36, 454, 27},
}};

namespace {

constexpr float kPi = 3.14159265358979f;

// Cubic Bézier at t from Bernstein weights summing to 1: t = 0 gives p0, t = 1 gives p3, and t =
// 0.5 weights the four points 1/8, 3/8, 3/8, 1/8.
PapyrusPoint bezier(PapyrusPoint p0, PapyrusPoint c1, PapyrusPoint c2, PapyrusPoint p3, float t) {
  const float r = 1 - t, a = r * r * r, b = 3 * r * r * t, c = 3 * r * t * t, d = t * t * t;
  return {a * p0[0] + b * c1[0] + c * c2[0] + d * p3[0], a * p0[1] + b * c1[1] + c * c2[1] + d * p3[1]};
}

// An ellipse of `points` about a centre, from angle 0.
PapyrusPath ellipse(PapyrusPoint centre, float rx, float ry, int points) {
  PapyrusPath ring;
  for (int n = 0; n < points; ++n) {
    const float a = 2 * kPi * static_cast<float>(n) / static_cast<float>(points);
    const PapyrusPoint p{centre[0] + rx * std::cos(a), centre[1] + ry * std::sin(a)};
    n == 0 ? ring.moveTo(p) : ring.lineTo(p);
  }
  return ring;
}

void quad(PapyrusCanvas& canvas, float x0, float y0, float x1, float y1, const PapyrusColour& colour) {
  PapyrusPath q;
  q.moveTo({x0, y0}), q.lineTo({x1, y0}), q.lineTo({x1, y1}), q.lineTo({x0, y1});
  canvas.fill(q, colour, true);
}

void line(PapyrusCanvas& canvas, PapyrusPoint a, PapyrusPoint b, float width, const PapyrusColour& colour) {
  PapyrusPath l;
  l.moveTo(a), l.lineTo(b);
  canvas.stroke(l, width, colour);
}

// The bank is a band over the water's top curve, about 8 to 9 units above it and 7 to 8 below, its
// lower edge traced back right to left so the band closes; painted after the water, it hides that
// edge.
void waterAndBank(PapyrusCanvas& canvas) {
  PapyrusPath water;
  water.moveTo({0, 599}), water.cubicTo({245, 622}, {399, 598}, {547, 586});
  water.cubicTo({751, 567}, {968, 599}, {1200, 570}), water.lineTo({1200, 750}), water.lineTo({0, 750});
  canvas.fill(water, kWater, true);
  PapyrusPath bank;
  bank.moveTo({0, 591}), bank.cubicTo({245, 615}, {399, 589}, {547, 577});
  bank.cubicTo({751, 558}, {968, 590}, {1200, 561}), bank.lineTo({1200, 577});
  bank.cubicTo({968, 606}, {751, 574}, {547, 593}), bank.cubicTo({399, 606}, {245, 629}, {0, 607});
  canvas.fill(bank, kInk, true);
}

void ripples(PapyrusCanvas& canvas, const PapyrusMarsh& marsh) {
  for (int k = 0; k < 17; ++k) {
    // For a non-negative sum x0 runs from -200 to just under 1400, and no ripple is longer than
    // 144, so the jump from one end to the other happens off the 1200-wide canvas. For example, k
    // = 0 starts at -145 at travel 0 and jumps back to -200 when travel reaches 1545.
    const auto x0 = static_cast<float>(std::fmod(173.0 * k + 55 + marsh.travel, 1600.0) - 200);
    const auto yo = static_cast<float>((37 * k) % 108), length = static_cast<float>((41 * k) % 115 + 30);
    // Ripples 15 and 16 share stalks 0 and 1. The lean pushes the two middle controls opposite
    // ways, so at a lean of 0.6 each moves 1.8 units and the wave deepens.
    const auto bob = static_cast<float>(3 * marsh.stalks[k % 15].position);
    PapyrusPath wave;
    wave.moveTo({x0, 626 + yo});
    wave.cubicTo({x0 + 0.3f * length, 623 + yo + bob}, {x0 + 0.65f * length, 629 + yo - bob}, {x0 + length, 626 + yo});
    canvas.stroke(wave, 1.4f, k % 3 == 0 ? kFoam : kTeal);
  }
}

// Drawn only for shapes above 2: odd shapes point right, even ones left. It springs from the base
// x, 24 units below the point 29 percent up the stalk, and reaches 96 units sideways and 98 up.
void leaf(PapyrusCanvas& canvas, const PapyrusStalk& s, double lean, int shape) {
  const float side = shape % 2 == 1 ? 1.0f : -1.0f;
  const float k = s.baseY - 0.29f * (s.baseY - s.headY);
  const PapyrusPoint l = leanedPoint(s, {s.baseX, k + 24}, lean),
                     u = leanedPoint(s, {s.baseX + 96 * side, k - 98}, lean);
  PapyrusPath blade;
  blade.moveTo(l), blade.cubicTo({l[0] + 20 * side, l[1] - 56}, {u[0] - 28 * side, u[1] + 12}, u);
  blade.cubicTo({u[0] - 9 * side, u[1] + 53}, {l[0] + 18 * side, l[1] - 9}, l);
  canvas.fill(blade, kReedGreen, true);
  PapyrusPath rib;
  rib.moveTo(l), rib.cubicTo({l[0] + 28 * side, l[1] - 44}, {u[0] - 19 * side, u[1] + 31}, u);
  canvas.stroke(rib, 1.1f, kLightGreen);
}

void umbel(PapyrusCanvas& canvas, const PapyrusStalk& s, double lean, int shape, const PapyrusStalkPieces& pieces) {
  const PapyrusPoint c = leanedPoint(s, {s.headX, s.headY}, lean);
  // Twenty-three rays fan from 0.14 to 3.0 radians, nearly a half circle. The sine is subtracted,
  // so the tips rise above the head (y down). The radius wobbles up to 7 percent with i and shape,
  // and squash (0.66 to 0.74) flattens the fan.
  for (int i = 0; i < 23; ++i) {
    const float theta = 0.14f + 2.86f * static_cast<float>(i) / 22, r = 1 + 0.07f * std::sin(2.3f * i + shape);
    const float squash = 0.66f + 0.04f * static_cast<float>(shape % 3);
    const PapyrusPoint tip =
        leanedPoint(s, {s.headX + s.size * r * std::cos(theta), s.headY - s.size * r * squash * std::sin(theta)}, lean);
    // This middle control, with another 8 units below the tip, bends each ray up and brings it
    // into its tip from beneath; both are taken from points already leaned.
    const PapyrusPoint m = leanedPoint(s, {s.headX + 0.5f * s.size * std::cos(theta), s.headY - 0.24f * s.size}, lean);
    PapyrusPath ray;
    ray.moveTo(c);
    for (int j = 1; j <= pieces.ray; ++j) {
      ray.lineTo(bezier(c, m, {tip[0], tip[1] + 8}, tip, static_cast<float>(j) / static_cast<float>(pieces.ray)));
    }
    canvas.stroke(ray, 2.5f, i % 3 == 0 ? kReedGreen : kLightGreen);
    canvas.fill(ellipse(tip, 3.3f, 2.2f, pieces.tip), i % 4 == 0 ? kReedGreen : kLightGreen, true);
    if (i % 3 == 0) canvas.fill(ellipse({tip[0], tip[1] - 0.8f}, 1.1f, 1.1f, pieces.tip), kWall, true);
  }
  canvas.fill(ellipse(c, 5, 2.7f, 12), kReedGreen, true);
  line(canvas, {c[0] - 5, c[1] + 3}, {c[0] + 5, c[1] + 3}, 1.3f, kOchreRed);
}

// A narrow shape in the cartouche's units, about 2.2 wide and 9.3 tall, pointed at the top. Each
// cubic is split into six straight pieces first, so every stored point can be carried through
// `place` one by one.
void wedge(PapyrusCanvas& canvas, const std::function<PapyrusPoint(float, float)>& place, float u0) {
  PapyrusPath local;
  local.moveTo({u0 + 1, 4.6f});
  const auto cubic6 = [&local](PapyrusPoint c1, PapyrusPoint c2, PapyrusPoint end) {
    // Each curve starts from the path's last point, so the moveTo above must come first.
    const PapyrusPoint start = local.points[local.count - 1];
    for (int j = 1; j <= 6; ++j) local.lineTo(bezier(start, c1, c2, end, static_cast<float>(j) / 6));
  };
  cubic6({u0 + 0.8f, 1.5f}, {u0 + 0.4f, -1.6f}, {u0 - 0.2f, -4.7f});
  cubic6({u0 + 1.9f, -3.3f}, {u0 + 2.7f, 0.4f}, {u0 + 2, 4.6f});
  local.lineTo({u0 + 1, 4.6f});
  PapyrusPath placed;
  for (std::uint32_t i = 0; i < local.count; ++i) {
    const PapyrusPoint p = place(local.points[i][0], local.points[i][1]);
    i == 0 ? placed.moveTo(p) : placed.lineTo(p);
  }
  canvas.fill(placed, kGlyph, true);
}

void border(PapyrusCanvas& canvas) {
  quad(canvas, 0, 0, 1200, 4, kOchreRed);
  quad(canvas, 0, 746, 1200, 750, kOchreRed);
  quad(canvas, 0, 6.3f, 1200, 7.7f, kInk);
  quad(canvas, 0, 741.3f, 1200, 742.7f, kInk);
}

}  // namespace

PapyrusPoint leanedPoint(const PapyrusStalk& stalk, PapyrusPoint p, double lean) {
  const double f = std::clamp((stalk.baseY - p[1]) / (stalk.baseY - stalk.headY), 0.0f, 1.2f);
  return {static_cast<float>(p[0] + f * 65 * lean * (0.45 + 0.55 * f)),
          static_cast<float>(p[1] + f * f * 12 * std::abs(lean))};
}

void drawStalk(PapyrusCanvas& canvas, const PapyrusStalk& s, double lean, int shape,
               const PapyrusStalkPieces& pieces) {
  const float h = std::max(1.0f, s.baseY - s.headY), dx = s.headX - s.baseX;
  PapyrusPath stem, highlight;
  for (int j = 0; j <= pieces.stem; ++j) {
    const PapyrusPoint p = leanedPoint(s, bezier({s.baseX, s.baseY}, {s.baseX + 0.15f * dx, s.baseY - 0.33f * h},
                                                 {s.headX - 0.35f * dx, s.headY + 0.19f * h}, {s.headX, s.headY},
                                                 static_cast<float>(j) / static_cast<float>(pieces.stem)),
                                       lean);
    j == 0 ? stem.moveTo(p) : stem.lineTo(p);
    j == 0 ? highlight.moveTo({p[0] + 1.7f, p[1]}) : highlight.lineTo({p[0] + 1.7f, p[1]});
  }
  // Stroked twice, a dark outline then a narrower green, both thinner as the shape rises: 5.2 and
  // 3.5 at shape 0, about 3.38 and 2.52 at shape 14.
  canvas.stroke(stem, 5.2f - 0.13f * static_cast<float>(shape), kInk);
  canvas.stroke(stem, 3.5f - 0.07f * static_cast<float>(shape), kReedGreen);
  canvas.stroke(highlight, 0.8f, kLightGreen);
  if (shape > 2) leaf(canvas, s, lean, shape);
  umbel(canvas, s, lean, shape, pieces);
}

void drawCartouche(PapyrusCanvas& canvas) {
  // Dividing x by the stretch s and tilting by phi = atan(-0.0967 / s) keeps the u axis at a slope
  // of s·tan(phi) = -0.0967 in canvas units for any stretch, rising slightly to the right. k =
  // min(s, 1) shrinks the cartouche and its strokes when s is below 1.
  const float s = canvas.xStretch, k = std::min(s, 1.0f), phi = std::atan(-0.0967f / s);
  const auto place = [=](float u, float v) {
    return PapyrusPoint{1136 + k * (u * std::cos(phi) - v * std::sin(phi)) / s,
                        575.6f + k * (u * std::sin(phi) + v * std::cos(phi))};
  };
  const auto filled = [&](std::initializer_list<PapyrusPoint> points) {
    PapyrusPath path;
    for (const PapyrusPoint& p : points)
      path.count == 0 ? path.moveTo(place(p[0], p[1])) : path.lineTo(place(p[0], p[1]));
    canvas.fill(path, kGlyph, true);
  };
  PapyrusPath ring;
  // The outline has a half circle of radius 6 about u = 48 and another about u = 6, joined along
  // the top back to (48, -6): a rounded band 54 long and 12 high.
  for (int n = 0; n <= 16; ++n) {
    const float a = kPi * (-0.5f + static_cast<float>(n) / 16);
    const PapyrusPoint p = place(48 + 6 * std::cos(a), 6 * std::sin(a));
    ring.count == 0 ? ring.moveTo(p) : ring.lineTo(p);
  }
  for (int n = 0; n <= 16; ++n) {
    const float a = kPi * (0.5f + static_cast<float>(n) / 16);
    ring.lineTo(place(6 + 6 * std::cos(a), 6 * std::sin(a)));
  }
  ring.lineTo(place(48, -6));
  canvas.stroke(ring, 0.75f * k, kGlyph);
  PapyrusPath bar;
  bar.moveTo(place(55.6f, -6.4f)), bar.lineTo(place(55.6f, 6.4f));
  canvas.stroke(bar, 1.2f * k, kGlyph);
  filled({{8, -2.4f}, {13.2f, -2.4f}, {13.2f, 2.4f}, {8, 2.4f}});
  wedge(canvas, place, 16.6f);
  for (const float v : {-2.3f, 2.4f}) {
    PapyrusPath flat;
    for (int n = 0; n < 14; ++n) {
      const float a = 2 * kPi * static_cast<float>(n) / 14;
      const PapyrusPoint p = place(25.5f + 3.1f * std::cos(a), v + 1.05f * std::sin(a));
      n == 0 ? flat.moveTo(p) : flat.lineTo(p);
    }
    canvas.fill(flat, kGlyph, true);
  }
  wedge(canvas, place, 31.6f);
  wedge(canvas, place, 34.2f);
  PapyrusPath sun;
  for (int n = 0; n < 10; ++n) {
    const float a = 2 * kPi * static_cast<float>(n) / 10;
    const PapyrusPoint p = place(41 + 1.2f * std::cos(a), -3.4f + 1.2f * std::sin(a));
    n == 0 ? sun.moveTo(p) : sun.lineTo(p);
  }
  canvas.fill(sun, kGlyph, true);
  filled({{41.3f, -2.2f}, {40.3f, -0.9f}, {39.2f, 0}, {38.8f, 0.8f}, {39.3f, 1.4f}, {39.7f, 4.3f}, {40.8f, 4.7f},
          {44, 4.7f}, {44.3f, 3.6f}, {43.6f, 1}, {42.9f, -1.6f}, {42.2f, -2.4f}});
  PapyrusPath stroke;
  stroke.moveTo(place(40.1f, -1.6f)), stroke.lineTo(place(42, -1.2f));
  canvas.stroke(stroke, 0.7f * k, kGlyph);
}

// Five petals stand 0.19 size apart. The middle tip is 0.86 size above y and each step outward is
// 0.13 size lower, so the outer tips reach 0.6 size.
void drawLotus(PapyrusCanvas& canvas, float x, float y, float size) {
  canvas.fill(ellipse({x, y}, size, 0.23f * size, 24), kReedGreen, true);
  const PapyrusPoint base{x, y + 3};
  for (int j = -2; j <= 2; ++j) {
    const float a = static_cast<float>(std::abs(j));
    const PapyrusPoint tip{x + 0.19f * static_cast<float>(j) * size, y - (0.86f - 0.13f * a) * size};
    PapyrusPath petal;
    petal.moveTo(base);
    petal.cubicTo({tip[0] - 0.22f * size, y - 0.2f * size}, {tip[0] - 0.15f * size, y - (0.67f - 0.08f * a) * size},
                  tip);
    petal.cubicTo({tip[0] + 0.25f * size, y - 0.5f * size}, {tip[0] + 0.22f * size, y - 1}, base);
    canvas.fill(petal, kFoam, true);
    canvas.stroke(petal, 0.8f, kOchreRed);
  }
  canvas.fill(ellipse({x, y + 2}, 0.22f * size, 0.07f * size, 12), kOchreRed, true);
}

void composeScene(PapyrusCanvas& canvas, const PapyrusMarsh& marsh, std::uint32_t width, std::uint32_t height,
                  bool processor) {
  const PapyrusStalkPieces pieces = processor ? kPapyrusProcessorPieces : PapyrusStalkPieces{};
  canvas.beginFrame(width, height);
  // The wall reaches 6000 units past every edge of the 1200 by 750 canvas.
  quad(canvas, -6000, -6000, 7200, 6750, kWall);
  waterAndBank(canvas);
  drawCartouche(canvas);
  ripples(canvas, marsh);
  // Kingfishers 1 and 2 go behind the stalks; kingfisher 0 is drawn after them, in front.
  drawKingfisher(canvas, marsh, 1);
  drawKingfisher(canvas, marsh, 2);
  // Drawn from 14 down to 0, so lower indices cover higher ones; shape k means stalks 0 to 2 get
  // no leaf. The left stalks' shapes 3 to 7 give each of them a leaf.
  for (int k = 14; k >= 0; --k) drawStalk(canvas, kRightStalks[k], marsh.stalks[k].position, k, pieces);
  for (int j = 0; j < 5; ++j) drawStalk(canvas, kLeftStalks[j], marsh.leftStalks[j].position, j + 3, pieces);
  for (const PapyrusFlyer& f : marsh.flyers) {
    if (f.active != 1) continue;
    drawBird(canvas, {f.position[0], f.position[1], 0.7, -1, 0, false}, birdPose(f.wingPhase));
  }
  drawKingfisher(canvas, marsh, 0);
  drawLotus(canvas, 205, 657, 34);
  drawLotus(canvas, 350, 711, 44);
  drawLotus(canvas, 640, 668, 30);
  border(canvas);
}

}  // namespace lum
