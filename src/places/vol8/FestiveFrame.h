#pragma once
// What the festive paintings share: their descriptions, the record each publishes for its row's functions while
// its hearing runs, the gate that lets an animation clock coast a while into a silence, and small helpers of the
// hearing they all read.
#include <cstdint>
#include <span>

#include "painting/PaintingRows.h"
#include "painting/PlaceAssets.h"

namespace lum {

struct Hearing;

// Two remembered silences on a wrapping animation clock. A stamp holds a clock value plus 1, so 0 means none; an
// end of 0 with a start above 0 is a silence still going on.
struct HeldSpans {
  float currentStart = 0, currentEnd = 0, previousStart = 0, previousEnd = 0;

  // Called once a frame before the owner advances its clock (which wraps at `period`); the owner advances it only
  // on true. The clock runs while `sounding`, runs on for `limit` units into a silence, then holds until the sound
  // returns; while two silences are remembered a new one is not limited.
  bool step(bool sounding, float clock, float period, float limit);
};

// The painting's own pointer to its heard record, set for the length of one hearing and put back as it was on
// every way out, an exception too.
template <typename Record>
class HeardScope {
 public:
  HeardScope(const Record*& slot, const Record* record) : slot_(slot), saved_(slot) { slot_ = record; }
  ~HeardScope() { slot_ = saved_; }
  HeardScope(const HeardScope&) = delete;
  HeardScope& operator=(const HeardScope&) = delete;

 private:
  const Record*& slot_;
  const Record* saved_;
};

// Runs the painting's own hearing with `record` published in `slot`; true when its row's function reported back.
template <typename Record, typename Painting>
bool hearPublished(Painting& painting, const Record*& slot, const Record& record, const Hearing& hearing) {
  {
    const HeardScope<Record> scope(slot, &record);
    painting.PaintingEffect::hear(hearing);
  }
  return record.ran;
}

// A model stood on its thing as it is: unfitted, unturned, at scale 1, tagged with the thing.
constexpr PlaceAssetEntry asIsModel(const char* name, std::int32_t thing, float glow = 1.0f, std::int32_t group = -1,
                                    std::uint8_t asIs = 1) {
  return {.name = name, .thing = thing, .tag = thing, .glow = glow, .group = group, .asIs = asIs};
}

// The first live row's values a painted thing follows: its turn (taken clamped to 0..1), the value told in place
// of its area's aspect, and the first of a pair; -1 for none.
struct PaintedValues {
  std::int32_t turn = -1, told = -1, pair = -1;
};

// The painted thing a framing row's third hook shows, with its box, its area's width over its height and the live
// values it follows.
PaintedThingHook paintedHook(std::int32_t thing, ThingBoxFunction box, const char* fragment, PhaseFunction aspect,
                             PaintedValues values);

// The loudness the festive paintings follow: the root mean square of the finite samples, 0 without any.
float festiveLoudness(std::span<const float> samples);
// A painting's variant, 1..4095, from its seed: the top twelve bits of the seed times the golden ratio's word,
// plus 1, where 4095 comes round to 1.
std::int32_t festiveVariant(std::uint32_t seed);
// Days from the local date of `clock` (seconds since 1970) to the next 25 December, 0 on the day itself and for a
// clock that is not a date.
std::int32_t daysToChristmas(double clock);
// "its live things heard" after a hearing: set when the row's function ran, kept while paused, else cleared.
bool liveThingsHeard(bool ran, bool paused, bool before);
// The means of the finite band levels (negatives as 0) of three parts of the bands: the first `n / 3`, then up
// to two thirds (or the next `n / 3` when `equalParts`), then the rest; all 0 with fewer than three bands.
struct BandThirds {
  float low = 0, mid = 0, high = 0;
};
BandThirds bandThirds(std::span<const float> bands, bool equalParts);
// The smallest box holding both of two screen boxes, or the one present.
ScreenBox festiveUnion(const ScreenBox& a, const ScreenBox& b);
// A festive painting's description: the engine's for its slug, then its own framing row, rows and models.
PaintingDescription& festiveDescription(PaintingDescription& out, const char* slug, const FramingRow* framing,
                                        const LiveThingRow* const* rows, std::uint64_t rowCount,
                                        PlaceAssetList models = {});
// A framing row of `groups` lamp groups, the first following the loudness and the rest breathing with it.
FramingRow festiveFramingRow(const char* slug, std::int32_t groups);
// A live-thing row as the festive paintings set theirs: always awake, and drawn from the first frame rather than
// once its part of the picture has been gathered at its phases, which on the software graphics takes minutes.
LiveThingRow festiveRow(const char* slug, std::uint32_t thing, std::uint32_t values, const char* fragment,
                        ThingBoxFunction box, std::int32_t fragmentValues);

}  // namespace lum
