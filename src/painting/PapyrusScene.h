#pragma once
// The papyrus marsh painted each frame: plaster wall, water under a dark bank, drifting ripples, twenty papyrus
// stalks whose fan-shaped umbels lean in the wind, a cartouche on the bank, lotuses and a border.
#include <array>
#include <cstdint>

#include "painting/PapyrusCanvas.h"
#include "painting/PapyrusMarsh.h"

namespace lum {

struct PapyrusStalk {
  float baseX, baseY, headX, headY, size;
};
extern const std::array<PapyrusStalk, 15> kRightStalks;
extern const std::array<PapyrusStalk, 5> kLeftStalks;

// The straight pieces an umbel's ray is drawn in; on the processor, which pays for every triangle, half as many
// (the rays are nearly straight, about 70 pixels long at 1280 by 720).
inline constexpr int kPapyrusRayPieces = 8;
inline constexpr int kPapyrusProcessorRayPieces = 4;

// A point of a stalk moved by its lean (-0.6 to 0.6): sideways and drooping, more toward the head.
PapyrusPoint leanedPoint(const PapyrusStalk& stalk, PapyrusPoint p, double lean);

// Paints the whole marsh for a picture `width` by `height`, starting a fresh vertex list; `processor` draws the
// umbels' rays in the processor's fewer pieces.
void composeScene(PapyrusCanvas& canvas, const PapyrusMarsh& marsh, std::uint32_t width, std::uint32_t height,
                  bool processor = false);

void drawStalk(PapyrusCanvas& canvas, const PapyrusStalk& stalk, double lean, int shape,
               int rayPieces = kPapyrusRayPieces);
void drawCartouche(PapyrusCanvas& canvas);
void drawLotus(PapyrusCanvas& canvas, float x, float y, float size);

}  // namespace lum
