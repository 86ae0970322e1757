// The homestead's house: a screened porch before its front door with a screen door, three steps and a handrail
// on its side, a hatch in the yard, the house on its foundation with four windows (one open), its door, the
// gable and the roof of two slabs with rake boards, fascias and a ridge cap.
#include "places/vol4/HouseParts.h"

namespace lum {

namespace {

// Material numbers handed to addHouseBox and addHousePart; each part's first entry carries one of
// them.
constexpr float kWall = 0, kRoof = 1, kFloor = 2, kTrim = 3, kFoundation = 4, kScreen = 5, kDoor = 7, kBase = 8,
                kIron = 10, kSash = 15, kSlab = 20;

void addPorchFrame(PartEntries& b) {
  // The porch stands before the house's front wall at x 9.95: a base up to 0.51, a floor slab up
  // to 0.57, then corner posts and knee walls up to 1.47.
  addHouseBox(b, 7.59f, 9.95f, 0, 0.51f, -1.16f, 1.16f, kBase);
  addHouseBox(b, 7.55f, 9.95f, 0.51f, 0.57f, -1.2f, 1.2f, kFloor);
  addHouseBox(b, 7.55f, 7.64f, 0.57f, 2.55f, -1.2f, -1.11f, kTrim);
  addHouseBox(b, 7.55f, 7.64f, 0.57f, 2.55f, 1.11f, 1.2f, kTrim);
  addHouseBox(b, 7.55f, 7.58f, 0.57f, 1.47f, -1.2f, 1.2f, kWall);
  addHouseBox(b, 7.55f, 9.95f, 0.57f, 1.47f, -1.2f, -1.17f, kWall);
  // The +z knee wall stops at 7.95 and starts again at 8.85, leaving the doorway that the screen
  // door frame and the steps meet.
  addHouseBox(b, 7.55f, 7.95f, 0.57f, 1.47f, 1.17f, 1.2f, kWall);
  addHouseBox(b, 8.85f, 9.95f, 0.57f, 1.47f, 1.17f, 1.2f, kWall);
  addHouseBox(b, 7.55f, 7.61f, 1.47f, 1.52f, -1.2f, 1.2f, kTrim);
  addHouseBox(b, 7.55f, 9.95f, 1.47f, 1.52f, -1.2f, -1.14f, kTrim);
  addHouseBox(b, 8.85f, 9.95f, 1.47f, 1.52f, 1.14f, 1.2f, kTrim);
  // Upper framing: the front top plate, then two mullions at z ±0.4 that split the front screen in
  // three, then posts and top plates along each side.
  addHouseBox(b, 7.55f, 7.63f, 2.43f, 2.55f, -1.2f, 1.2f, kTrim);
  addHouseBox(b, 7.55f, 7.61f, 1.47f, 2.43f, -0.43f, -0.37f, kTrim);
  addHouseBox(b, 7.55f, 7.61f, 1.47f, 2.43f, 0.37f, 0.43f, kTrim);
  addHouseBox(b, 8.32f, 8.38f, 1.47f, 2.5f, -1.2f, -1.14f, kTrim);
  addHouseBox(b, 9.12f, 9.18f, 1.47f, 2.5f, -1.2f, -1.14f, kTrim);
  addHouseBox(b, 9.37f, 9.43f, 1.47f, 2.5f, 1.14f, 1.2f, kTrim);
  addHouseBox(b, 7.55f, 9.95f, 2.38f, 2.5f, -1.2f, -1.14f, kTrim);
  addHouseBox(b, 7.55f, 9.95f, 2.38f, 2.5f, 1.14f, 1.2f, kTrim);
  // The porch roof is a slanted slab. halfA rises 0.2 over its 1.325 half-length, so the house end
  // sits at y 3.0 and the front end at 2.6. halfC reaches z ±1.4, which is 0.2 past the porch's
  // sides.
  addHousePart(b, {8.625f, 2.8f, 0}, {1.325f, 0.2f, 0}, {-0.015f, 0.04f, 0}, {0, -0.01f, 1.4f}, kRoof);
  // The screen door's frame in the doorway gap: two stiles, a head at 2.57 and a middle rail at
  // 1.52, level with the knee wall's top.
  addHouseBox(b, 7.93f, 7.98f, 0.57f, 2.62f, 1.15f, 1.21f, kSash);
  addHouseBox(b, 8.82f, 8.87f, 0.57f, 2.62f, 1.15f, 1.21f, kSash);
  addHouseBox(b, 7.93f, 8.87f, 2.57f, 2.62f, 1.15f, 1.21f, kSash);
  addHouseBox(b, 7.98f, 8.82f, 1.52f, 1.57f, 1.18f, 1.22f, kSash);
}

// Three steps down from the doorway, each 0.1425 lower and 0.28 further out.
void addSteps(PartEntries& b) {
  for (int i = 0; i < 3; ++i) {
    const float f = static_cast<float>(i);
    const float top = 0.3925f - 0.1425f * f;
    const float out = 0.28f * f;
    // For i = 2 the tread runs from 0.1075 to 0.1425 and reaches z 1.76 to 2.065. The first
    // tread's top, 0.4275, is the floor's 0.57 less one rise. Each tread overlaps the next by
    // 0.025.
    addHouseBox(b, 7.9f, 8.9f, top, 0.4275f - 0.1425f * f, 1.2f + out, 1.505f + out, kFloor);
    // The riser and the two stringers run from the ground up to the tread's underside.
    addHouseBox(b, 7.92f, 8.88f, 0, top, 1.455f + out, 1.475f + out, kFloor);
    addHouseBox(b, 7.9f, 7.94f, 0, top, 1.2f + out, 1.48f + out, kFloor);
    addHouseBox(b, 8.86f, 8.9f, 0, top, 1.2f + out, 1.48f + out, kFloor);
  }
}

void addSkirtsRailAndHatch(PartEntries& b) {
  // Skirt boards cover the base below the floor, on the door side and on the front.
  addHouseBox(b, 7.55f, 9.95f, 0.37f, 0.51f, 1.17f, 1.205f, kFloor);
  addHouseBox(b, 7.545f, 7.58f, 0.37f, 0.51f, -1.2f, 1.2f, kFloor);
  // The handrail's post beside the steps, 0.98 high, at z 1.98.
  addHouseBox(b, 8.81f, 8.9f, 0, 0.98f, 1.935f, 2.025f, kTrim);
  // The sloping rail. halfC (0, 0.275, -0.38) runs it from y 1.45 at z 1.22, beside the porch,
  // down to y 0.9 at the post, z 1.98.
  addHousePart(b, {8.855f, 1.175f, 1.6f}, {0.03f, 0, 0}, {0, 0.035f, 0}, {0, 0.275f, -0.38f}, kTrim);
  // The hatch is a ground slab from z 4.04 to 5.84. Its two leaves meet across a 0.03 gap at x
  // 8.4, and each has an iron handle beside that gap.
  addHouseBox(b, 7.6f, 9.2f, 0, 0.15f, 4.04f, 5.84f, kSlab);
  addHouseBox(b, 7.7f, 8.385f, 0.15f, 0.19f, 4.14f, 5.74f, kDoor);
  addHouseBox(b, 8.26f, 8.34f, 0.19f, 0.205f, 4.9f, 4.98f, kIron);
  addHouseBox(b, 8.415f, 9.1f, 0.15f, 0.19f, 4.14f, 5.74f, kDoor);
  addHouseBox(b, 8.46f, 8.54f, 0.19f, 0.205f, 4.9f, 4.98f, kIron);
}

void addHouseBody(PartEntries& b) {
  // The foundation stands 0.05 proud of the walls on every side. The walls run from 0.5 up to 3.6,
  // where the gable begins.
  addHouseBox(b, 9.9f, 17.0f, 0, 0.5f, -4.55f, 4.55f, kFoundation);
  addHouseBox(b, 9.95f, 16.95f, 0.5f, 3.6f, -4.5f, 4.5f, kWall);
  // Two front windows face the porch (-x), and the one at z 3 is open. The other two sit midway
  // along the side walls at x 13.45.
  addSashWindow(b, {9.95f, 2.0f, -3.0f}, {-1, 0, 0}, false);
  addSashWindow(b, {9.95f, 2.0f, 3.0f}, {-1, 0, 0}, true);
  addSashWindow(b, {13.45f, 2.0f, -4.5f}, {0, 0, -1}, false);
  addSashWindow(b, {13.45f, 2.0f, 4.5f}, {0, 0, 1}, false);
  addHouseBox(b, 9.91f, 9.96f, 0.57f, 2.72f, -0.5f, 0.5f, kTrim);
  // The door lies 0.02 in front of the wall face at 9.95, inside its casing.
  addHouseBox(b, 9.9f, 9.93f, 0.57f, 2.65f, -0.42f, 0.42f, kDoor);
}

void addScreensAndGable(HouseParts& parts) {
  PartEntries& s = parts.screens;
  addHouseBox(s, 7.585f, 7.595f, 1.52f, 2.43f, -1.15f, 1.15f, kScreen);
  addHouseBox(s, 7.64f, 9.95f, 1.52f, 2.5f, -1.165f, -1.155f, kScreen);
  addHouseBox(s, 7.64f, 7.93f, 1.52f, 2.5f, 1.155f, 1.165f, kScreen);
  addHouseBox(s, 8.87f, 9.95f, 1.52f, 2.5f, 1.155f, 1.165f, kScreen);
  // The screen door's panel fills its frame between the stiles, from 0.62 up to the head at 2.57.
  addHouseBox(s, 7.98f, 8.82f, 0.62f, 2.57f, 1.195f, 1.205f, kScreen);
  // The gable wedge. Its base at y 3.6 meets the wall tops, and its ridge at +halfB reaches 6.2.
  // It spans the house's 7 by 9.
  addHousePart(parts.wedges, {13.45f, 4.9f, 0}, {3.5f, 0, 0}, {0, 1.3f, 0}, {0, 0, 4.5f}, kRoof);
}

// Each side's slab, rake boards and fascia, the front (toward the porch) first, then the ridge cap.
void addRoof(PartEntries& b) {
  for (float s : {-1.0f, 1.0f}) {
    const PartVector slope{1.925f * s, -1.43f, 0};
    // halfB (0.020871, 0.028096) is perpendicular to the slope, since 1.925 × 0.020871 ≈ 1.43 ×
    // 0.028096; it gives the slab its thickness. The slab's low end reaches x 13.45 ± 3.87, past
    // the walls at 9.95 and 16.95.
    addHousePart(b, {13.45f + 1.9459f * s, 4.7981f, 0}, slope, {0.020871f * s, 0.028096f, 0}, {0, 0, 4.9f}, kRoof);
    // This is three times the slab's thickness vector, so it is also perpendicular to the slope.
    // The rake boards and fascia therefore stand proud of the slab.
    const PartVector depth{0.062614f * s, 0.084288f, 0};
    for (float z : {-4.885f, 4.885f}) {
      // A thin rake board at each gable end, just inside the slab's z 4.9 edge.
      addHousePart(b, {13.45f + 1.9041f * s, 4.7419f, z}, slope, depth, {0, 0, 0.015f}, kTrim);
    }
    // The fascia caps the slab's lower edge; its along-slope half-axis is 0.015 long.
    addHousePart(b, {13.45f + 3.8171f * s, 3.3208f, 0}, {0.012041f * s, -0.008945f, 0}, depth, {0, 0, 4.9f}, kTrim);
  }
  // The ridge cap straddles the ridge at x 13.45. It is 0.2 wide and 0.1 thick, and spans the
  // slabs' full z reach.
  addHouseBox(b, 13.35f, 13.55f, 6.2372f, 6.3372f, -4.91f, 4.91f, kRoof);
}

}  // namespace

void addHouseAndPorch(HouseParts& parts) {
  addPorchFrame(parts.boxes);
  addSteps(parts.boxes);
  addSkirtsRailAndHatch(parts.boxes);
  addHouseBody(parts.boxes);
  addScreensAndGable(parts);
  addRoof(parts.boxes);
}

}  // namespace lum
