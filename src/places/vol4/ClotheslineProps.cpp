#include "places/vol4/ClotheslineProps.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lum {

namespace {

constexpr float kChairWood = 11.0f;
constexpr float kIron = 10.0f;
constexpr float kWater = 19.0f;
constexpr float kWitchBlack = 16.0f;
constexpr float kBristles = 17.0f;
// The pump handle's plane: along the homestead direction h and up.
constexpr PartVector kHandleAlong = {0.7132505f, 0.0f, 0.7009093f};

void appendLocal(PartEntries& list, const PartVector& centre, const PartVector& a, const PartVector& b,
                 const PartVector& c) {
  list.push_back({centre[0], centre[1], centre[2], 0.0f});
  list.push_back({a[0], a[1], a[2], 0.0f});
  list.push_back({b[0], b[1], b[2], 0.0f});
  list.push_back({c[0], c[1], c[2], 0.0f});
}

// A plank of the chair's side plane from p to q, `thick` across it in the plane and `wide` along z.
void plank(PartEntries& list, float px, float py, float qx, float qy, float z, float thick, float wide) {
  const float dx = qx - px, dy = qy - py;
  const float length = std::hypot(dx, dy);
  appendLocal(list, {(px + qx) / 2, (py + qy) / 2, z}, {dx / 2, dy / 2, 0.0f},
              {-dy / length * thick, dx / length * thick, 0.0f}, {0.0f, 0.0f, wide});
}

PartEntries buildChair() {
  PartEntries chair;
  const float rockerX[4] = {-0.45f, -0.15f, 0.15f, 0.4f};
  const auto rockerY = [](float x) { return 1.025f - std::sqrt(1.0f - x * x); };
  for (const float z : {-0.24f, 0.24f}) {
    for (int i = 0; i < 3; ++i) {
      plank(chair, rockerX[i], rockerY(rockerX[i]), rockerX[i + 1], rockerY(rockerX[i + 1]), z, 0.025f, 0.0125f);
    }
  }
  for (const float z : {-0.22f, 0.22f}) {
    plank(chair, 0.2f, 0.06f, 0.21f, 0.63f, z, 0.018f, 0.018f);     // the front leg
    plank(chair, -0.22f, 0.07f, -0.32f, 1.05f, z, 0.018f, 0.018f);  // the back post
    plank(chair, -0.28f, 0.62f, 0.25f, 0.645f, z, 0.012f, 0.03f);   // the arm
  }
  appendLocal(chair, {-0.01f, 0.43f, 0.0f}, {0.23f, 0, 0}, {0, 0.02f, 0}, {0, 0, 0.23f});  // the seat
  appendLocal(chair, {-0.31f, 1.0f, 0.0f}, {0.01f, 0, 0}, {0, 0.03f, 0}, {0, 0, 0.22f});   // the top rail
  for (const float z : {-0.16f, -0.08f, 0.0f, 0.08f, 0.16f}) {
    plank(chair, -0.24f, 0.45f, -0.31f, 0.98f, z, 0.007f, 0.007f);  // the back's slats
  }
  for (const PartVector& at : {PartVector{0.205f, 0.2f, 0.0f}, PartVector{-0.235f, 0.22f, 0.0f}}) {
    appendLocal(chair, at, {0.012f, 0, 0}, {0, 0.012f, 0}, {0, 0, 0.22f});  // the stretchers
  }
  return chair;
}

float held(double value, float scale) { return std::clamp(scale * static_cast<float>(value), 0.0f, 1.0f); }

// The chair, facing the homestead's -x, turned by its rocking about the rockers' centre as they roll.
void addChair(PartEntries& props, const ClotheslineModel& model) {
  const float theta =
      0.12f * held(model.heldLevel, 1.6f) * static_cast<float>(std::sin(std::numbers::pi * model.beatsNow));
  const float c = std::cos(theta), s = std::sin(theta);
  const auto half = [c, s](const std::array<float, 4>& h) {
    return PartVector{-h[0] * c + h[1] * s, h[0] * s + h[1] * c, h[2]};
  };
  const PartEntries& chair = rockingChairParts();
  for (std::size_t i = 0; i < chair.size(); i += 4) {
    const std::array<float, 4>& at = chair[i];
    const PartVector centre = {6.45f + theta - at[0] * c + (at[1] - 1.0f) * s, 1.0f + at[0] * s + (at[1] - 1.0f) * c,
                               at[2] - 0.55f};
    addHousePart(props, centre, half(chair[i + 1]), half(chair[i + 2]), half(chair[i + 3]), kChairWood);
  }
}

// The pump's handle, fully down on even beats and level on odd ones when the music is loud enough.
void addPumpHandle(PartEntries& props, const ClotheslineModel& model) {
  const float theta = -0.56f * held(model.heldLevel, 2.5f) *
                      (0.5f + 0.5f * static_cast<float>(std::cos(std::numbers::pi * model.beatsNow)));
  const float c = std::cos(theta), s = std::sin(theta);
  const auto inPlane = [&](float along, float up) {
    const float a = along * c - up * s, b = along * s + up * c;
    return PartVector{a * kHandleAlong[0], b, a * kHandleAlong[2]};
  };
  const PartVector pivot = inPlane(0.265f, 0.12f);
  const PartVector centre = {1.21f + 0.035f * kHandleAlong[0] + pivot[0], 1.2f + pivot[1],
                             6.83f + 0.035f * kHandleAlong[2] + pivot[2]};
  addHousePart(props, centre, inPlane(0.27f, 0.12f), inPlane(-0.005f, 0.012f), {-0.0098127f, 0.0f, 0.0099855f},
               kIron);
}

// The stream from the spout, as thick as the pump's flow; flat (but counted) while the pump rests.
void addWater(PartEntries& props, const ClotheslineModel& model) {
  const float w = 0.022f * held(model.pump, 2.5f);
  addHousePart(props, {1.024555f, 0.83f, 6.6477637f}, {w * kHandleAlong[0], 0.0f, w * kHandleAlong[2]},
               {0.0f, w > 0.0005f ? 0.14f : 0.0f, 0.0f}, {-w * 0.7009093f, 0.0f, w * 0.7132505f}, kWater);
}

struct WitchPart {
  PartVector offset, a, b, c;
  float material;
};

constexpr WitchPart kWitchParts[8] = {
    {{0, 0.025f, 0.05f}, {-0.02f, 0, 0}, {0, 0.025f, 0.8f}, {0, -0.0199902f, 0.0006247f}, kChairWood},
    {{0, -0.02f, -0.98f}, {0.11f, 0, 0}, {0, 0.09f, 0}, {0, 0, 0.24f}, kBristles},
    {{0, -0.08f, -0.08f}, {0.18f, 0, 0}, {0, 0.22f, 0}, {0, 0, 0.2f}, kWitchBlack},
    {{0, -0.22f, 0.24f}, {-0.06f, 0, 0}, {0, -0.1f, 0.16f}, {0, -0.0508799f, -0.0317999f}, kWitchBlack},
    {{0, 0.37f, 0.02f}, {0, 0.0649097f, -0.1352285f}, {0, 0.25f, 0.12f}, {-0.15f, 0, 0}, kWitchBlack},
    {{0, 0.76f, 0.2f}, {0.08f, 0, 0}, {0, 0.09f, 0}, {0, 0, 0.08f}, kWitchBlack},
    {{0, 0.85f, 0.18f}, {0.21f, 0, 0}, {0, 0.012f, 0}, {0, 0, 0.21f}, kWitchBlack},
    {{0, 1.035f, 0.1f}, {0, -0.0238147f, -0.0550714f}, {0, 0.185f, -0.08f}, {-0.06f, 0, 0}, kWitchBlack},
};

// The witch on her broom crossing the far sky, bobbing on the beat with her cape flapping once a beat.
void addWitch(PartEntries& props, const ClotheslineModel& model) {
  const float loud = held(model.heldLevel, 1.6f);
  const float side = model.flierSide;
  const double bar = std::fmod(model.beatsNow, 2.0);
  const float across = (model.flierProgress - model.flierSpan) * side;
  const PartVector base = {4.5814004f - 0.0963242f * model.flierDepth + 0.9953501f * across,
                           model.flierHeight + 0.3f * loud * static_cast<float>(std::sin(std::numbers::pi * bar)),
                           5.814703f - 0.9953501f * model.flierDepth - 0.0963242f * across};
  const float angle = std::atan2(0.9953501f * side, -0.0963242f * side);
  for (const WitchPart& part : kWitchParts) {
    addTurnedPart(props, base, angle, part.offset, part.a, part.b, part.c, part.material);
  }
  const PartVector shoulders = {0.0f, 0.6f, 0.08f};
  const float flap = static_cast<float>(std::sin(2.0 * std::numbers::pi * bar));
  const PartVector tip = {0.0f, 0.42f + (0.08f + 0.14f * loud) * flap, -0.7f};
  const PartVector k = {0.0f, (tip[1] - shoulders[1]) / 2, (tip[2] - shoulders[2]) / 2};
  const float kLength = std::hypot(k[1], k[2]);
  addTurnedPart(props, base, angle, {0.0f, (shoulders[1] + tip[1]) / 2, (shoulders[2] + tip[2]) / 2},
                {0.18f, 0, 0}, k, {0.0f, -0.04f * k[2] / kLength, 0.04f * k[1] / kLength}, kWitchBlack);
}

}  // namespace

const PartEntries& rockingChairParts() {
  static const PartEntries chair = buildChair();
  return chair;
}

// The list is refilled in the room it already has (reserved for the buffer's whole size), so a frame's
// rebuild asks the heap for nothing.
void buildProps(PartEntries& props, const ClotheslineModel& model) {
  props.clear();
  props.reserve(4 * kMostPropParts);
  addChair(props, model);
  addPumpHandle(props, model);
  addWater(props, model);
  if (model.flierKind == kWitchFlier) addWitch(props, model);
  if (props.size() > 4 * kMostPropParts) props.resize(4 * kMostPropParts);
}

}  // namespace lum
