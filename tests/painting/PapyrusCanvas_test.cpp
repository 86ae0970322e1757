// The papyrus marsh's vector painter: paths and their 128-point limit, fills by ear clipping and by slabs where
// that gives up (measured by the area the triangles cover), the fringe outside every shape, strokes, and the
// stretch to the picture's shape.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "painting/PapyrusCanvas.h"

namespace lum::testing {
namespace {

constexpr PapyrusColour kInk{0.2f, 0.3f, 0.4f};

PapyrusPath pathOf(const std::vector<PapyrusPoint>& points) {
  PapyrusPath path;
  for (const PapyrusPoint& p : points) path.count == 0 ? path.moveTo(p) : path.lineTo(p);
  return path;
}

// A shape's points and what painting it must give: the solid area, and the solid and fringe triangles.
struct ShapeCase {
  const char* what;
  std::vector<PapyrusPoint> points;
  double area;
  std::size_t solid, fringe;
};

// The area the fully covered triangles cover, and how many triangles have a corner of coverage 0.
struct Painted {
  double area = 0;
  std::size_t solid = 0, fringe = 0;
};

Painted measure(const std::vector<PaintedVertex>& v) {
  Painted p;
  for (std::size_t t = 0; t + 2 < v.size(); t += 3) {
    if (v[t].coverage == 1 && v[t + 1].coverage == 1 && v[t + 2].coverage == 1) {
      p.area +=
          std::abs((v[t + 1].x - v[t].x) * (v[t + 2].y - v[t].y) - (v[t + 2].x - v[t].x) * (v[t + 1].y - v[t].y)) / 2;
      ++p.solid;
    } else {
      ++p.fringe;
    }
  }
  return p;
}

TEST(PapyrusCanvas, FillsCoverTheirShapeByEarsOrBySlabs) {
  const ShapeCase cases[] = {
      {"a square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 100, 2, 8},
      {"the square the other way round", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, 100, 2, 8},
      {"a square closed on its first point", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 100, 2, 8},
      {"a hexagon", {{10, 0}, {5, 8.66f}, {-5, 8.66f}, {-10, 0}, {-5, -8.66f}, {5, -8.66f}}, 259.8, 4, 12},
      {"an L", {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}}, 300, 4, 12},
      // A figure of eight: two triangles of 25 each meeting at (5, 5); the slabs fill it even-odd.
      {"a figure of eight", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, 50, 0, 8},
      {"three points, the last on the first", {{0, 0}, {10, 0}, {0, 0}}, 0, 0, 0},
      {"two points", {{0, 0}, {10, 0}}, 0, 0, 0},
  };
  for (const ShapeCase& c : cases) {
    PapyrusCanvas canvas;
    canvas.fill(pathOf(c.points), kInk, true);
    const Painted painted = measure(canvas.vertices);
    EXPECT_NEAR(painted.area, c.area, 0.1) << c.what;
    if (c.solid > 0) {
      EXPECT_EQ(painted.solid, c.solid) << c.what;
    }
    EXPECT_EQ(painted.fringe, c.fringe) << c.what;
    for (const PaintedVertex& v : canvas.vertices) EXPECT_EQ(v.red, kInk[0]);
  }
}

TEST(PapyrusCanvas, TheFringeLiesOutsideTheShape) {
  for (const bool clockwise : {false, true}) {
    PapyrusCanvas canvas;
    std::vector<PapyrusPoint> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    if (clockwise) std::reverse(square.begin(), square.end());
    canvas.fill(pathOf(square), kInk, true);
    int outer = 0;
    for (const PaintedVertex& v : canvas.vertices) {
      if (v.coverage != 0) continue;
      ++outer;
      const bool outside = v.x < 0 || v.x > 10 || v.y < 0 || v.y > 10;
      EXPECT_TRUE(outside) << clockwise << ": " << v.x << ", " << v.y;
      const float beyond = std::max({-v.x, v.x - 10, -v.y, v.y - 10});
      EXPECT_NEAR(beyond, canvas.fringeWidth, 1e-5f);
    }
    EXPECT_EQ(outer, 12);
  }
}

TEST(PapyrusCanvas, StrokesAreOneFringedQuadASegment) {
  PapyrusCanvas canvas;
  canvas.stroke(pathOf({{5, 5}, {5, 5}}), 2, kInk);
  EXPECT_TRUE(canvas.vertices.empty()) << "a stroke through one place twice";
  canvas.stroke(pathOf({{0, 0}, {10, 0}, {10, 0}, {10, 5}}), 2, kInk);
  const Painted painted = measure(canvas.vertices);
  EXPECT_EQ(painted.solid, 4u);
  EXPECT_EQ(painted.fringe, 16u);
  EXPECT_NEAR(painted.area, 2 * 10 + 2 * 5, 1e-3);
}

// On the processor a stroke is one strip: two solid triangles a segment, a fringe along both sides and across both
// ends, mitred at gentle bends (the strip's area is its width times its length) and broken at sharp ones.
TEST(PapyrusCanvas, JoinedStrokesAreOneFringedStripAlongTheLine) {
  const ShapeCase cases[] = {
      {"a straight line of three points", {{0, 0}, {5, 0}, {10, 0}}, 20, 4, 12},
      {"a repeated point", {{0, 0}, {10, 0}, {10, 0}, {20, 0}}, 40, 4, 12},
      {"a gentle bend", {{0, 0}, {10, 0}, {20, 5}}, 2 * (10 + std::hypot(10.0, 5.0)), 4, 12},
      {"a right angle, two strips", {{0, 0}, {10, 0}, {10, 5}}, 30, 4, 16},
      {"one place twice", {{5, 5}, {5, 5}}, 0, 0, 0},
  };
  for (const ShapeCase& c : cases) {
    PapyrusCanvas canvas;
    canvas.joinedStrokes = true;
    canvas.stroke(pathOf(c.points), 2, kInk);
    const Painted painted = measure(canvas.vertices);
    EXPECT_NEAR(painted.area, c.area, 1e-3) << c.what;
    EXPECT_EQ(painted.solid, c.solid) << c.what;
    EXPECT_EQ(painted.fringe, c.fringe) << c.what;
  }
  PapyrusCanvas canvas;
  canvas.joinedStrokes = true;
  canvas.stroke(pathOf({{0, 0}, {5, 0}, {10, 0}}), 2, kInk);
  for (const PaintedVertex& v : canvas.vertices) {
    if (v.coverage != 0) continue;
    const float beyond = std::max({-v.x, v.x - 10, std::abs(v.y) - 1});
    EXPECT_NEAR(beyond, canvas.fringeWidth, 1e-5f) << v.x << ", " << v.y;
  }
}

TEST(PapyrusCanvas, PathsKeepTheirFirst128PointsAndCubicsEndOnTheirEnd) {
  PapyrusPath path;
  path.cubicTo({1, 1}, {2, 2}, {3, 4});
  EXPECT_EQ(path.count, 1u) << "from nothing a cubic moves";
  EXPECT_EQ(path.points[0], (PapyrusPoint{3, 4}));
  path.cubicTo({10, 4}, {10, 20}, {3, 20});
  EXPECT_EQ(path.count, 13u);
  EXPECT_NEAR(path.points[12][0], 3.0f, 1e-5f);
  EXPECT_NEAR(path.points[12][1], 20.0f, 1e-5f);
  for (int i = 0; i < 140; ++i) path.lineTo({static_cast<float>(i), 0});
  EXPECT_EQ(path.count, 128u);
  EXPECT_EQ(path.points[127][0], 114.0f);
  path.cubicTo({0, 0}, {0, 0}, {0, 0});
  EXPECT_EQ(path.count, 128u);
}

TEST(PapyrusCanvas, APictureStretchesTheCanvasAcross) {
  PapyrusCanvas canvas;
  canvas.beginFrame(1920, 1080);
  EXPECT_NEAR(canvas.xStretch, (1920.0f / 1080.0f) / 1.6f, 1e-6f);
  EXPECT_NEAR(canvas.fringeWidth, 0.65f / 1.44f, 1e-6f);
  canvas.addTriangle({100, 10}, {200, 10}, {100, 20}, kInk, {1, 1, 0});
  ASSERT_EQ(canvas.vertices.size(), 3u);
  EXPECT_NEAR(canvas.vertices[1].x, 200 * canvas.xStretch, 1e-4f);
  EXPECT_EQ(canvas.vertices[1].y, 10.0f);
  EXPECT_EQ(canvas.vertices[2].coverage, 0.0f);
  canvas.beginFrame(200, 100);
  EXPECT_TRUE(canvas.vertices.empty());
  EXPECT_NEAR(canvas.fringeWidth, 0.65f / 0.25f, 1e-6f) << "a tiny picture keeps a fringe of a few units";
  EXPECT_GE(canvas.vertices.capacity(), kPapyrusMostVertices);
}

}  // namespace
}  // namespace lum::testing
