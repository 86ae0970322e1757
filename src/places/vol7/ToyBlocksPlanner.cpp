/*
 * Plans a building from one snapshot of the blocks. Free, square, visible cubes are candidates;
 * the largest group at a common depth becomes the row. The arch may bridge the best-spaced pair of
 * row cubes, then up to two or three towers are chosen greedily on other row cubes, each checked
 * against the bridge and earlier towers. The remaining resting blocks are ranked and handed out
 * level by level across the towers, with one kept for a crown on the arch, giving the plan's
 * ordered steps. `toyBlocksFloorSpot` separately searches rings around a point for a clear,
 * visible place on the mat.
 */
#include "places/vol7/ToyBlocksPlanner.h"

#include <algorithm>
#include <cmath>

namespace lum {
namespace {

// The mat edges; `-kMatLeft` also serves as the half-width on both sides.
constexpr float kMatLeft = -3.4f;
constexpr float kMatBack = -1.1f;
constexpr float kMatFront = 3.8f;
constexpr float kFrontLimit = 1.36f;  // blocks nearer the viewer than this hide the build

// `column` is the space reserved above the base for the blocks still to come; `top` and `topPose`
// move up as slots are handed out.
struct Tower {
  int base = -1;
  int height = 0;
  BodyPose column{};
  Vec3f columnHalf{};
  int top = -1;  // the block placed last, at first the base
  BodyPose topPose{};
};

// `archBox` has the arch's pose but is checked with a padded half; `gap` is the space between the
// legs under the arch; `crown` is the room above it.
struct Bridge {
  int u = -1;
  int v = -1;
  BodyPose arch{};
  BodyPose archBox{};
  BodyPose gap{};
  Vec3f gapHalf{};
  BodyPose crown{};
};

// The checking boxes are a little larger than the blocks (0.9 and 0.3 halves) so near misses count
// as blocked.
constexpr Vec3f kArchBoxHalf{0.92f, 0.3f, 0.32f};
constexpr Vec3f kArchHalf{0.9f, 0.3f, 0.3f};
constexpr Vec3f kCubeHalf{0.3f, 0.3f, 0.3f};
constexpr Vec3f kRoomHalf{0.33f, 0.3f, 0.33f};

float flatDistance(Vec3f a, Vec3f b) { return std::hypot(a.x - b.x, a.z - b.z); }

bool freeCube(const ToyBlocksSnapshot& s, int j) {
  if (toyBlockTable()[j].shape != 0 || !s.atRest[j]) return false;
  const BodyPose& pose = s.poses[j];
  // Only almost exactly square cubes count; its bottom must lie on the mat top (0.05) or the floor
  // (0) within 0.02.
  if (toyBlocksSquareness(pose, j) < 0.9994f) return false;
  const float bottom = toyBlocksBottom(pose, toyBlockHalf(j));
  if (std::fabs(bottom - 0.05f) > 0.02f && std::fabs(bottom) > 0.02f) return false;
  return pose.position.z <= kFrontLimit && toyBlocksNothingOnTop(s, j);
}

}  // namespace

bool toyBlocksCandidate(const ToyBlocksSnapshot& s, int j) {
  if (!freeCube(s, j)) return false;
  const BodyPose& pose = s.poses[j];
  const Vec3f half = toyBlockHalf(j);
  const float yaw = toyBlocksYaw(pose);
  const Vec3f twoHigh{pose.position.x, toyBlocksBottom(pose, half) + 0.6f, pose.position.z};
  // A two-high stack on this cube must be in view, and a box from 0.005 to 0.605 above its top
  // must be clear of every block but itself.
  if (!toyBlocksInView(toyBlocksPose(twoHigh, yaw), {0.33f, 0.6f, 0.33f})) return false;
  const Vec3f room{pose.position.x, toyBlocksTop(pose, half) + 0.305f, pose.position.z};
  return toyBlocksClear(s, toyBlocksPose(room, yaw), kRoomHalf, j);
}

namespace {

// The row: the largest group of candidates within 0.45 of one another's depth.
int chooseRow(const ToyBlocksSnapshot& s, const int* candidates, int count, int* row, float& depth) {
  // Each candidate in turn centres a group of those within 0.45 in depth, itself included, so
  // `members` is never 0. The biggest group wins, ties going to the mean nearest 0.3. The row is
  // then gathered around that mean, not the centre: depths 0.1, 0.4 and 0.9 give the group {0.1,
  // 0.4}, depth 0.25, and a row of those two.
  int bestCount = 0;
  float bestMean = 0;
  for (int c = 0; c < count; ++c) {
    const float z = s.poses[candidates[c]].position.z;
    int members = 0;
    float sum = 0;
    for (int o = 0; o < count; ++o) {
      const float oz = s.poses[candidates[o]].position.z;
      if (std::fabs(oz - z) <= 0.45f) {
        ++members;
        sum += oz;
      }
    }
    const float mean = sum / float(members);
    if (members > bestCount || (members == bestCount && std::fabs(mean - 0.3f) < std::fabs(bestMean - 0.3f))) {
      bestCount = members;
      bestMean = mean;
    }
  }
  depth = bestMean;
  int rowCount = 0;
  for (int c = 0; c < count; ++c) {
    if (std::fabs(s.poses[candidates[c]].position.z - depth) <= 0.45009997f) row[rowCount++] = candidates[c];
  }
  return rowCount;
}

bool tryBridge(const ToyBlocksSnapshot& s, int u, int v, Bridge& bridge, float& score) {
  const BodyPose& pu = s.poses[u];
  const BodyPose& pv = s.poses[v];
  const float d = flatDistance(pu.position, pv.position);
  // Centres 0.95 to 1.45 apart on the ground, with tops level within 0.02, suit the arch's legs.
  if (d < 0.95f || d > 1.45f) return false;
  if (std::fabs(toyBlocksTop(pu, kCubeHalf) - toyBlocksTop(pv, kCubeHalf)) > 0.02f) return false;
  Bridge made;
  made.u = u;
  made.v = v;
  made.arch = toyBlocksArchPose(pu, pv);
  made.archBox = made.arch;
  const BodyPose& p = made.arch;
  if (!toyBlocksClear(s, p, kArchBoxHalf, u, v, kToyBlocksArch)) return false;
  // The gap box runs from the ground up to 0.01 below the cubes' tops; its width stops 0.07 short
  // of each cube's inner face, e.g. a half of 0.23 for centres 1.2 apart.
  const float gapHalfHeight = (p.position.y - 0.31f) / 2;
  made.gap = p;
  made.gap.position.y = gapHalfHeight;
  made.gapHalf = {d / 2 - 0.37f, gapHalfHeight, 0.3f};
  if (!toyBlocksClear(s, made.gap, made.gapHalf, kToyBlocksArch)) return false;
  const Vec3f crownAt{p.position.x, toyBlocksTop(p, kArchHalf) + 0.3f, p.position.z};
  made.crown = toyBlocksPose(crownAt, toyBlocksYaw(p) + 0.04958324f);
  if (!toyBlocksClear(s, made.crown, kRoomHalf, kToyBlocksArch)) return false;
  if (!toyBlocksInView(p, kArchBoxHalf) || !toyBlocksInView(made.crown, kRoomHalf)) return false;
  // Lower is better: spacing close to 1.2 and an arch near the centre; d = 1.0 at x = 0.5 scores
  // 0.35.
  score = std::fabs(d - 1.2f) + 0.3f * std::fabs(p.position.x);
  bridge = made;
  return true;
}

bool clearOfBuild(const BodyPose& column, Vec3f half, const Bridge* bridge, const Tower* towers, int towerCount) {
  if (bridge != nullptr && (toyBlocksOverlap(column, half, bridge->archBox, kArchBoxHalf) ||
                            toyBlocksOverlap(column, half, bridge->gap, bridge->gapHalf) ||
                            toyBlocksOverlap(column, half, bridge->crown, kRoomHalf))) {
    return false;
  }
  for (int t = 0; t < towerCount; ++t) {
    if (toyBlocksOverlap(column, half, towers[t].column, towers[t].columnHalf)) return false;
  }
  return true;
}

// The tallest tower (4, 3 or 2 blocks with the base) that shows and has room above `b`; 0 when none.
int towerHeight(const ToyBlocksSnapshot& s, int b, const Bridge* bridge, const Tower* towers, int towerCount,
                Tower& made) {
  // The view box covers the whole n-block stack from the base's bottom; the column starts 0.005
  // above the base's top and covers the n − 1 blocks to add. A base on the mat with n = 3 reserves
  // 0.655 to 1.855.
  const BodyPose& pose = s.poses[b];
  const Vec3f half = toyBlockHalf(b);
  const float yaw = toyBlocksYaw(pose);
  for (int n = 4; n >= 2; --n) {
    const Vec3f viewAt{pose.position.x, toyBlocksBottom(pose, half) + 0.3f * float(n), pose.position.z};
    if (!toyBlocksInView(toyBlocksPose(viewAt, yaw), {0.33f, 0.3f * float(n), 0.33f})) continue;
    const Vec3f columnAt{pose.position.x, toyBlocksTop(pose, half) + 0.005f + 0.3f * float(n - 1), pose.position.z};
    const BodyPose column = toyBlocksPose(columnAt, yaw);
    const Vec3f columnHalf{0.33f, 0.3f * float(n - 1), 0.33f};
    if (!toyBlocksClear(s, column, columnHalf, b)) continue;
    if (!clearOfBuild(column, columnHalf, bridge, towers, towerCount)) continue;
    made = Tower{b, n, column, columnHalf, b, pose};
    return n;
  }
  return 0;
}

BodyPose placedOn(const BodyPose& below, Vec3f belowHalf, int block) {
  const Vec3f at{below.position.x, toyBlocksTop(below, belowHalf) + 0.3f, below.position.z};
  // Each block gets its own small fixed twist of at most ±0.05 rad, so stacks do not look
  // machined.
  return toyBlocksPose(at, toyBlocksYaw(below) + 0.05f * std::sin(1.7f * float(block + 1)));
}

}  // namespace

// The arch sits on the higher top; with R = Ry·Rx·Rz its x axis is (cos yaw, 0, −sin yaw), so this
// yaw points the long side from u towards v.
BodyPose toyBlocksArchPose(const BodyPose& u, const BodyPose& v) {
  const Vec3f at{(u.position.x + v.position.x) / 2,
                 std::max(toyBlocksTop(u, kCubeHalf), toyBlocksTop(v, kCubeHalf)) + 0.3f,
                 (u.position.z + v.position.z) / 2};
  return toyBlocksPose(at, std::atan2(-(v.position.z - u.position.z), v.position.x - u.position.x));
}

ToyBlocksPlan toyBlocksPlan(const ToyBlocksSnapshot& s) {
  ToyBlocksPlan plan;
  int candidates[kToyBlockCount];
  int candidateCount = 0;
  for (int j = 0; j < kToyBlockCount; ++j) {
    if (toyBlocksCandidate(s, j)) candidates[candidateCount++] = j;
  }
  // No candidates leaves the plan as default-constructed, with no steps.
  if (candidateCount == 0) return plan;
  int row[kToyBlockCount];
  const int rowCount = chooseRow(s, candidates, candidateCount, row, plan.rowDepth);

  Bridge bridge;
  bool haveBridge = false;
  // The arch must itself lie at rest with nothing on it; every row pair is tried and the lowest
  // score kept.
  if (s.atRest[kToyBlocksArch] && toyBlocksNothingOnTop(s, kToyBlocksArch) && rowCount > 0) {
    float bestScore = 1e30f;
    for (int a = 0; a < rowCount; ++a) {
      for (int b = a + 1; b < rowCount; ++b) {
        Bridge tried;
        float score = 0;
        if (tryBridge(s, row[a], row[b], tried, score) && score < bestScore) {
          bestScore = score;
          bridge = tried;
          haveBridge = true;
        }
      }
    }
  }
  plan.bridge = haveBridge ? 1 : 0;
  const float bridgeX = haveBridge ? bridge.arch.position.x : 0.0f;
  if (haveBridge) {
    plan.keep[bridge.u] = 1;
    plan.keep[bridge.v] = 1;
  }

  Tower towers[kToyBlockCount];
  // With a bridge one fewer tower is wanted. Each pass takes the base with the highest 10·n −
  // 0.5·|x − bridgeX|, so one more block of height outweighs 20 units of sideways distance;
  // earlier towers are passed in so columns never overlap. The loop ends early when no base fits.
  const int wanted = haveBridge ? 2 : 3;
  while (plan.towerCount < wanted) {
    Tower best;
    float bestScore = -1e30f;
    for (int r = 0; r < rowCount; ++r) {
      const int b = row[r];
      Tower made;
      if (plan.keep[b]) continue;
      const int n = towerHeight(s, b, haveBridge ? &bridge : nullptr, towers, plan.towerCount, made);
      if (n == 0) continue;
      const float score = 10.0f * float(n) - 0.5f * std::fabs(s.poses[b].position.x - bridgeX);
      if (score > bestScore) {
        bestScore = score;
        best = made;
      }
    }
    if (best.base < 0) break;
    plan.keep[best.base] = 1;
    towers[plan.towerCount++] = best;
  }
  // Towers are ordered left to right, and the stable sort keeps equal x in choice order.
  std::stable_sort(towers, towers + plan.towerCount, [&](const Tower& a, const Tower& b) {
    return s.poses[a.base].position.x < s.poses[b.base].position.x;
  });

  int builders[kToyBlockCount];
  float scores[kToyBlockCount];
  int builderCount = 0;
  for (int j = 0; j < kToyBlockCount; ++j) {
    // Builders are any resting, uncovered, unkept blocks but the arch. The sort is ascending, so
    // blocks farther from the build come first, and faces 8 and 9 and out-of-sight blocks go last.
    if (j == kToyBlocksArch || plan.keep[j] || !s.atRest[j] || !toyBlocksNothingOnTop(s, j)) continue;
    const BodyPose& pose = s.poses[j];
    float score = 0;
    const int face = toyBlockTable()[j].face;
    if (face == 8 || face == 9) score += 1000;
    if (pose.position.z > kFrontLimit || !toyBlocksInView(pose, toyBlockHalf(j))) score += 500;
    score -= std::hypot(pose.position.x - bridgeX, pose.position.z - plan.rowDepth);
    scores[j] = score;
    builders[builderCount++] = j;
  }
  std::stable_sort(builders, builders + builderCount, [&](int a, int b) { return scores[a] < scores[b]; });

  // Slots level by level across the towers, then the crown on the arch.
  int slots[kToyBlockCount];
  int slotCount = 0;
  // One builder is held back for the crown. Slots fill level 2 of every tower, then 3, then 4:
  // towers of heights 4 and 2 with a bridge and 5 builders get slots t0, t1, t0, t0 and then the
  // crown.
  const int towerSlots = builderCount - plan.bridge;
  for (int level = 2; level <= 4; ++level) {
    for (int t = 0; t < plan.towerCount && slotCount < towerSlots; ++t) {
      if (towers[t].height >= level) slots[slotCount++] = t;
    }
  }
  const bool crown = haveBridge && builderCount >= 1;
  if (crown) slots[slotCount++] = -1;

  // The arch goes first, naming both legs; each later step rests on one block, with −1 for the
  // second.
  if (haveBridge) plan.steps[plan.stepCount++] = {kToyBlocksArch, bridge.u, bridge.v, bridge.arch};
  for (int i = 0; i < slotCount && plan.stepCount < kToyBlockCount; ++i) {
    const int builder = builders[i];
    if (slots[i] < 0) {
      plan.steps[plan.stepCount++] = {builder, kToyBlocksArch, -1, placedOn(bridge.arch, kArchHalf, builder)};
      continue;
    }
    Tower& tower = towers[slots[i]];
    const BodyPose pose = placedOn(tower.topPose, toyBlockHalf(tower.top), builder);
    plan.steps[plan.stepCount++] = {builder, tower.top, -1, pose};
    // The next block on this tower sits on the one just planned.
    tower.top = builder;
    tower.topPose = pose;
  }
  return plan;
}

std::optional<BodyPose> toyBlocksFloorSpot(const ToyBlocksSnapshot& s, const ToyBlocksPlan& plan, int block,
                                           float centreX, float centreZ, bool keepVisible, float yaw) {
  static constexpr float kRings[] = {0, 0.7f, 1.2f, 1.8f, 2.4f, 3.0f};
  const float hx = toyBlockTable()[block].hx;
  // The block's ground extents at this yaw plus 0.05, taking its depth as 0.3.
  const float ex = hx * std::fabs(std::cos(yaw)) + 0.3f * std::fabs(std::sin(yaw)) + 0.05f;
  const float ez = hx * std::fabs(std::sin(yaw)) + 0.3f * std::fabs(std::cos(yaw)) + 0.05f;
  const Vec3f clearance{hx + 0.06f, 0.3f, 0.36f};
  // With `keepVisible`, a spot is refused if it lies level with or in front of any kept block or
  // planned step and within reach sideways, since it would hide the build.
  const auto inFrontOfBuild = [&](float x, float z) {
    if (!keepVisible) return false;
    for (int k = 0; k < kToyBlockCount; ++k) {
      const Vec3f p = s.poses[k].position;
      if (plan.keep[k] && p.z <= z && std::fabs(x - p.x) <= ex + 0.3f) return true;
    }
    for (int i = 0; i < plan.stepCount; ++i) {
      const Vec3f p = plan.steps[i].pose.position;
      if (p.z <= z && std::fabs(x - p.x) <= ex + 0.3f) return true;
    }
    return false;
  };
  const auto valid = [&](float x, float z, const BodyPose& pose) {
    if (z - ez < kMatBack || z > kFrontLimit || z + ez > kMatFront || std::fabs(x) + ex > -kMatLeft) return false;
    if (!toyBlocksInView(pose, toyBlockHalf(block))) return false;
    if (!toyBlocksClear(s, pose, clearance, block)) return false;
    for (int i = 0; i < plan.stepCount; ++i) {
      const ToyBlocksStep& step = plan.steps[i];
      if (step.block < 0 || step.block == block) continue;
      if (toyBlocksOverlap(pose, clearance, step.pose, toyBlockHalf(step.block))) return false;
    }
    return !inFrontOfBuild(x, z);
  };
  // Twelve points 30° apart per ring, turned by half the radius so rings do not line up. Within a
  // ring the spot farthest back wins; the first ring with any valid spot is used, and none at all
  // gives no spot.
  for (const float radius : kRings) {
    std::optional<BodyPose> best;
    for (int k = 0; k < 12; ++k) {
      const float angle = float(k) * 3.14159265f / 6 + 0.5f * radius;
      const float x = centreX + radius * std::cos(angle);
      const float z = centreZ + radius * std::sin(angle);
      // A height of 0.35 is the centre of a 0.3-half block resting on the mat top.
      const BodyPose pose = toyBlocksPose({x, 0.35f, z}, yaw);
      if (valid(x, z, pose) && (!best || z < best->position.z)) best = pose;
    }
    if (best) return best;
  }
  return std::nullopt;
}

}  // namespace lum
