#pragma once
// The night office: a desk and its lettering drawn from one set of fifty values (seven band levels, a steady
// trace of the sound across 22 letter places, a first light that comes on with the music and lingers, and a
// second light pulsing with the beat that flashes on a burst of onsets); a lamp lit with the first light and a
// calendar whose page has a fragment of its own.
#include <cstdint>
#include <span>

#include "painting/PaintingRows.h"

namespace lum {

struct Framing;

ScreenBox nightOfficeThing1Box(const Framing& framing, float aspect, float pad);
ScreenBox nightOfficeThing11Box(const Framing& framing, float aspect, float pad);
ScreenBox nightOfficeCalendarBox(const Framing& framing, float aspect, float pad);
float nightOfficeCalendarAspect(const Framing& framing);
ScreenBox nightOfficeDeskBox(const Framing& framing, float aspect, float pad);
ScreenBox nightOfficeLetteringBox(const Framing& framing, float aspect, float pad);

void nightOfficeFullLive(float* values, std::uint32_t count, std::span<const float> wave, std::int32_t channels,
                         std::span<const float> bands, double beat, bool beatLive, bool onset, float dt,
                         const Framing& framing);
// Values 0..36: the seven band levels and their peaks, and the sound's trace at 22 places with its peak.
void nightOfficeBandsAndTrace(float* values, std::uint32_t count, std::span<const float> wave, std::int32_t channels,
                              std::span<const float> bands, float dt);
// Values 39..49: the second light, its beat pulse locked to the tracker, and its flash.
void nightOfficeSecondLight(float* values, std::span<const float> bands, double beat, bool beatLive, bool onset,
                            float dt);
// A light that comes on over `rise` seconds of music, holds 2 seconds into silence, then goes out as slowly.
void nightOfficeLight(float& light, float& hold, bool heard, float dt, float rise);

}  // namespace lum
