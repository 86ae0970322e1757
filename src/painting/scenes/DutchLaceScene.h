#pragma once
// The lacemaker's room: a curtain of cloth the music blows at the window (thing 6), a framed picture on the wall
// whose painted area is drawn by its own fragment (thing 7), and sixteen bobbins on the lace pillow (thing 8)
// that swing in circles, each pair driven by an eighth of the bands.
#include <cstdint>
#include <span>
#include <vector>

#include "cloth/ClothGrid.h"
#include "painting/PaintingRows.h"

namespace lum {

struct ClothCollider;
struct ClothSettings;
struct Framing;

ScreenBox dutchLacePaintedBox(const Framing& framing, float aspect, float pad);
float dutchLacePaintedAspect(const Framing& framing);

ScreenBox dutchLaceLiveBox(const Framing& framing, float aspect, float pad);
// Where the bobbins may reach: the whole picture while the curtain is shown, since its cloth is drawn with them.
ScreenBox dutchLaceLiveReach(const Framing& framing, float aspect, float pad);
void dutchLaceLive(float* values, std::uint32_t count, std::span<const float> bands, float dt, const Framing& framing);
// Sixteen points (x, y) in `values`, each circling its rest place at its own pendulum rate, the circle growing
// quickly towards a twentieth of its band group's level and shrinking slowly. `count` is at most 32.
void dutchLaceSwing(float* values, std::uint32_t count, std::span<const float> bands, float dt, const Framing& framing);

void dutchLaceCurtainMake(ClothMesh& mesh, const Framing& framing);
// A curtain hung from its top row in pleats, `depth` deep, spread evenly along its pleated top edge.
void pleatedCurtain(ClothMesh& mesh, float width, float height, float depth);
void dutchLaceCurtainSettings(ClothSettings& settings);
void dutchLaceCurtainLive(float* state, std::span<const float> bands, float dt, const Framing& framing,
                          ClothBlowing& blowing, std::vector<ClothCollider>& colliders);
// The curtain's nine values (low peak, smoothed level, sway, time since a gust, gust counter, the gust's place
// across, height, age and strength) stepped by the low bands; a surge of the music sends a gust.
void curtainWind(float* state, std::span<const float> bands, float dt, float width, float height,
                 ClothBlowing& blowing);
ScreenBox dutchLaceCurtainBox(const Framing& framing, float aspect, float pad);

}  // namespace lum
