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

// The straight pieces a stalk is drawn in: its stem, each ray of its umbel, and each ring at a ray's tip. On the
// processor, which pays for every triangle, about half as many: the stems and rays are gentle curves (a ray is
// about 70 pixels long at 1280 by 720) and the tips three pixels across.
struct PapyrusStalkPieces {
  int stem = 24;
  int ray = 8;
  int tip = 8;
};
inline constexpr PapyrusStalkPieces kPapyrusProcessorPieces{12, 4, 6};

// A point of a stalk moved by its lean (-0.6 to 0.6): sideways and drooping, more toward the head.
PapyrusPoint leanedPoint(const PapyrusStalk& stalk, PapyrusPoint p, double lean);

// Paints the whole marsh for a picture `width` by `height`, starting a fresh vertex list; `processor` draws the
// stalks in the processor's fewer pieces.
void composeScene(PapyrusCanvas& canvas, const PapyrusMarsh& marsh, std::uint32_t width, std::uint32_t height,
                  bool processor = false);

void drawStalk(PapyrusCanvas& canvas, const PapyrusStalk& stalk, double lean, int shape,
               const PapyrusStalkPieces& pieces = {});
void drawCartouche(PapyrusCanvas& canvas);
void drawLotus(PapyrusCanvas& canvas, float x, float y, float size);

}  // namespace lum
