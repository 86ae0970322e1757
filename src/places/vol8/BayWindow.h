#pragma once
// The room with the bay window that two festive paintings share: its tree's lights follow the loudness, the tree
// turns at a pace the beat rate sets and flashes on a section, and in Arizona eight band lights shine outside.
#include <cstdint>
#include <span>

#include "painting/PaintingRows.h"

namespace lum {

struct Framing;

struct BayHeard {
  double rate = 0;
  std::int32_t section = 0;
};

// The bay paintings' record while their hearing runs, else none.
extern thread_local const BayHeard* bayHeard;

ScreenBox bayBox(const Framing& framing, float aspect, float pad);
// The tree's eleven values: lights, turning speed, flash, two drifts, 0, turning and fast angles, the angle at the
// last flash, a spare and the band peak.
void bayTreeLive(float* values, std::uint32_t count, std::span<const float> bands, float dt, const Framing& framing);
// Arizona's 27: the tree's values without its lights, and eight band lights with their peaks.
void bayArizonaLive(float* values, std::uint32_t count, std::span<const float> bands, float dt,
                    const Framing& framing);

}  // namespace lum
