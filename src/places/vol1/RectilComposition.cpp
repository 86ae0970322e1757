/*
 * Keeps a composition of straight bands and coloured planes and changes it one revision at a time.
 * `open` seeds up to two bands in each direction and one plane. `revise`, given the shared random
 * state, picks one change and sets its tween targets. `advance`, called each frame, moves bands
 * and planes along their tweens, turns finished sanded bands into ghosts, and moves planes to new
 * cells when the order of full-length bands changes. Orientation 1 bands supply x positions and
 * orientation 0 bands supply y positions, and cells are counted between full-length settled bands.
 */
#include "places/vol1/RectilComposition.h"

#include <algorithm>
#include <cmath>

#include "os/Log.h"

namespace lum {
namespace {

// The `laidIn` value meaning no lay-in is running.
constexpr double kNone = -1000;
// Seconds for a new band to settle, also used for neighbours pushed aside by a lay-in.
constexpr float kSettle = 0.62f;
// Seconds for shifts, reweights, splits, sanding, recolours and plane slides.
constexpr float kTween = 0.85f;
// Closest two target positions of the same direction may stand.
constexpr float kNearestSameWay = 0.075f;
// Adjacent gaps along a direction must differ by at least this ratio, so no two neighbouring
// spaces come out nearly equal.
constexpr float kLeastGapRatio = 1.55f;

// A xorshift step whose low 24 bits scale to a float in [0, 1).
float uniform(std::uint32_t& x) {
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  return static_cast<float>(x & 0xFFFFFFu) * 0x1p-24f;
}

// ⌊U × n⌋ mod n for one draw.
std::int32_t pick(std::uint32_t& state, std::int32_t n) {
  // The modulo keeps the result below n even if the float product rounds up to n.
  return static_cast<std::int32_t>(std::floor(uniform(state) * static_cast<float>(n))) % n;
}

// The standard sRGB-to-linear curve, so the palette below is written in display values.
float toLinear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

RectilColour linear(float r, float g, float b) { return {toLinear(r), toLinear(g), toLinear(b)}; }

const std::array<RectilColour, 4>& offWhites() {
  static const std::array<RectilColour, 4> colours = {linear(0.949f, 0.937f, 0.906f), linear(0.941f, 0.941f, 0.933f),
                                                      linear(0.925f, 0.937f, 0.945f), linear(0.902f, 0.894f, 0.871f)};
  return colours;
}

RectilColour red() { return linear(0.792f, 0.078f, 0.086f); }
RectilColour blue() { return linear(0.055f, 0.216f, 0.573f); }
RectilColour yellow() { return linear(0.949f, 0.788f, 0.043f); }
RectilColour grey() { return linear(0.792f, 0.788f, 0.776f); }

// Smootherstep of a tween's progress, clamped to 0..1.
float ease(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * t * (10 - 15 * t + 6 * t * t);
}

float between(float from, float to, float s) { return from + (to - from) * s; }

// A tween's progress, or 1 when it has none.
float progress(double now, double start, float duration) {
  // A duration of 0 means no tween is running, and 1 snaps the value to its target.
  return duration > 0 ? static_cast<float>((now - start) / duration) : 1.0f;
}

}  // namespace

const char* rectilRevisionName(int kind) {
  static const char* const names[] = {"shift", "lay in", "sand", "recolour", "reweight", "split", "eject"};
  // Kinds 1 to 7 map to names in this order. Any other value gives "?".
  return kind >= 1 && kind <= 7 ? names[kind - 1] : "?";
}

std::size_t RectilComposition::liveBands() const {
  std::size_t count = 0;
  for (std::size_t slot = 0; slot < kBands; ++slot) count += live(slot) ? 1 : 0;
  return count;
}

std::size_t RectilComposition::liveFacing(std::uint8_t orientation) const {
  std::size_t count = 0;
  for (std::size_t slot = 0; slot < kBands; ++slot) count += live(slot) && bands_[slot].orientation == orientation;
  return count;
}

// The same count as `liveFacing`, under its public name.
std::size_t RectilComposition::bandsFacing(std::uint8_t orientation) const { return liveFacing(orientation); }

RectilList RectilComposition::fullPositions(std::uint8_t orientation, std::size_t most) const {
  RectilList list;
  // Collects settled, live, full-length bands of one direction, at most `most` and never more than
  // 6, and returns their current positions in ascending order.
  for (std::size_t slot = 0; slot < kBands && list.size() < std::min<std::size_t>(most, 6); ++slot) {
    const RectilBand& band = bands_[slot];
    if (liveSettled(slot) && band.fullLength && band.orientation == orientation) list.push(band.position);
  }
  std::sort(list.values.begin(), list.values.begin() + static_cast<std::ptrdiff_t>(list.count));
  return list;
}

RectilList RectilComposition::spanBoundaries(std::uint8_t orientation) const {
  RectilList list;
  list.push(0);
  // Spans along a band of one direction are cut by the full bands of the other direction, plus the
  // edges 0 and 1.
  for (float position : fullPositions(orientation == 1 ? 0 : 1)) list.push(position);
  list.push(1);
  std::sort(list.values.begin(), list.values.begin() + static_cast<std::ptrdiff_t>(list.count));
  return list;
}

RectilRect RectilComposition::cellRect(std::int32_t column, std::int32_t row) const {
  const RectilList xs = fullPositions(1);
  const RectilList ys = fullPositions(0);
  // A column is the number of full vertical bands to its left, clamped to 0 through that count.
  // For example, with xs {0.3, 0.7}, column 1 spans 0.3 to 0.7, column 2 spans 0.7 to 1, and
  // column 5 acts as 2.
  const auto c = static_cast<std::size_t>(std::clamp(column, 0, static_cast<std::int32_t>(xs.size())));
  const auto r = static_cast<std::size_t>(std::clamp(row, 0, static_cast<std::int32_t>(ys.size())));
  const auto bound = [](const RectilList& list, std::size_t i) {
    return i == 0 ? 0.0f : i > list.size() ? 1.0f : list[i - 1];
  };
  // The rect is ordered left, right, top, bottom, in the same order `reindexPlanes` uses to find
  // its centre.
  return {bound(xs, c), bound(xs, c + 1), bound(ys, r), bound(ys, r + 1)};
}

RectilRect RectilComposition::planeRect(const RectilPlane& plane) const {
  return plane.rectKept ? plane.rect : cellRect(plane.column, plane.row);
}

RectilColour RectilComposition::cellColour(std::int32_t column, std::int32_t row) {
  // A fixed hash of column and row, so a given cell always gets the same one of the four
  // off-whites as its ground.
  const std::uint32_t h = (static_cast<std::uint32_t>(column) * 73856093u) ^ (static_cast<std::uint32_t>(row) * 19349663u);
  return offWhites()[((h >> 13) ^ h) & 3u];
}

// Returns the share of `kSettle` since the band was laid in, or 1 when no lay-in is running.
float RectilComposition::settled(const RectilBand& band, double now) {
  if (band.laidIn == kNone) return 1;
  return std::clamp(static_cast<float>((now - band.laidIn) / kSettle), 0.0f, 1.0f);
}

bool RectilComposition::positionFits(std::uint8_t orientation, float x, std::size_t band) const {
  // Rejects the middle band within 0.055 of 0.5 and the margins below 0.065 and above 0.935.
  if (std::fabs(x - 0.5f) < 0.055f || x < 0.065f || x > 0.935f) return false;
  std::array<float, 4> marks{};
  std::size_t count = 0;
  for (std::size_t slot = 0; slot < kBands; ++slot) {
    if (slot == band || !live(slot) || bands_[slot].orientation != orientation) continue;
    // Compares against other bands' targets, so a band still moving counts at the place it is
    // heading to.
    if (std::fabs(bands_[slot].toPosition - x) < kNearestSameWay) return false;
    // All other bands are checked for nearness, but only the first three join the gap test.
    if (count < 3) marks[count++] = bands_[slot].toPosition;
  }
  marks[count++] = x;
  std::sort(marks.begin(), marks.begin() + static_cast<std::ptrdiff_t>(count));
  std::array<float, 5> gaps{};
  gaps[0] = marks[0];
  // For example, x = 0.3 with another band at 0.7 gives gaps 0.3, 0.4, 0.3, and 0.4/0.3 is below
  // 1.55, so it fails. x = 0.2 gives gaps 0.2, 0.5, 0.3, with ratios 2.5 and 1.67, so it fits.
  for (std::size_t i = 1; i < count; ++i) gaps[i] = marks[i] - marks[i - 1];
  gaps[count] = 1 - marks[count - 1];
  for (std::size_t i = 0; i < count; ++i) {
    const float larger = std::max(gaps[i], gaps[i + 1]);
    // The 1e-4 floor keeps the ratio finite when two marks coincide.
    const float smaller = std::max(std::min(gaps[i], gaps[i + 1]), 1e-4f);
    if (larger / smaller < kLeastGapRatio) return false;
  }
  return true;
}

std::int32_t RectilComposition::orderCode(std::uint8_t orientation) const {
  std::array<std::size_t, kBands> slots{};
  std::size_t count = 0;
  for (std::size_t slot = 0; slot < kBands; ++slot) {
    if (liveSettled(slot) && bands_[slot].fullLength && bands_[slot].orientation == orientation) slots[count++] = slot;
  }
  // By position, equal positions in slot order: an insertion sort of at most six, which needs no buffer.
  for (std::size_t i = 1; i < count; ++i) {
    for (std::size_t k = i; k > 0 && bands_[slots[k]].position < bands_[slots[k - 1]].position; --k) {
      std::swap(slots[k], slots[k - 1]);
    }
  }
  std::int32_t code = 0;
  // Packs the slots in position order, 4 bits each and 1-based, so that slot 0 still counts and a
  // code of 0 means no full bands. Slot 2 at 0.3 and slot 0 at 0.6 give 0x31.
  for (std::size_t i = 0; i < count; ++i) code = (code << 4) | static_cast<std::int32_t>(slots[i] + 1);
  return code;
}

int RectilComposition::pickBand(std::uint32_t& state) const {
  std::array<int, kBands> slots{};
  int count = 0;
  for (std::size_t slot = 0; slot < kBands; ++slot) {
    if (liveSettled(slot)) slots[static_cast<std::size_t>(count++)] = static_cast<int>(slot);
  }
  if (count == 0) return -1;
  // Chooses uniformly among live, settled bands, or returns -1 when there are none.
  return slots[static_cast<std::size_t>(pick(state, count))];
}

int RectilComposition::firstInactive() const {
  for (std::size_t slot = 0; slot < kBands; ++slot) {
    if (!bands_[slot].active) return static_cast<int>(slot);
  }
  return -1;
}

void RectilComposition::open(std::uint32_t& state, double now) {
  // Every band, ghost, plane and leaving plane is cleared, and both order codes are zeroed, so the
  // first `advance` sees a new order and places the plane.
  bands_.fill({});
  ghosts_.fill({});
  nextGhost_ = 0;
  planes_.fill({});
  leaving_.fill({});
  codeVertical_ = codeHorizontal_ = 0;

  std::size_t next = 0;
  for (std::uint8_t orientation : {std::uint8_t{1}, std::uint8_t{0}}) {
    // Vertical bands come first, then horizontal. Each direction gets two tries of up to 14 draws,
    // so a direction ends with 0 to 2 bands.
    for (int attempt = 0; attempt < 2; ++attempt) {
      for (int draw = 0; draw < 14; ++draw) {
        const float x = 0.065f + 0.87f * uniform(state);
        // `next` is the slot about to be filled, and it is not yet live, so only bands already
        // placed are tested.
        if (!positionFits(orientation, x, next)) continue;
        RectilBand& band = bands_[next++];
        band.active = true;
        band.orientation = orientation;
        band.position = band.fromPosition = band.toPosition = x;
        // Widths run from 0.011 up to 0.032.
        band.width = band.fromWidth = band.toWidth = 0.011f + 0.021f * uniform(state);
        break;
      }
    }
  }

  RectilPlane& plane = planes_[0];
  plane.active = true;
  // Column and row are each 0 or 2. With two full bands each way, that puts the plane in a corner
  // cell.
  plane.column = uniform(state) >= 0.5f ? 2 : 0;
  plane.row = uniform(state) >= 0.5f ? 2 : 0;
  // The first draw gives red 34% of the time. Otherwise a second draw splits the rest evenly, so
  // blue and yellow come out at about 33% each.
  const RectilColour colour = uniform(state) < 0.34f ? red() : uniform(state) < 0.5f ? blue() : yellow();
  plane.current = plane.from = plane.to = colour;
  plane.colourStart = now;
  // A duration of 0 means the plane shows its colour at once, with no fade.
  plane.colourDuration = 0;
  if (verbose()) logOut("Composition %s: opened with %zu bands and one colour plane.\n", "1.0.0", liveBands());
}

void RectilComposition::advance(double now) {
  for (RectilBand& band : bands_) {
    if (!band.active) continue;
    if (band.tweenDuration > 0) {
      const float t = progress(now, band.tweenStart, band.tweenDuration);
      // The tween is finished by snapping exactly onto its targets, so later steps and shifts
      // start from the true targets.
      if (t >= 1) {
        band.position = band.toPosition;
        band.width = band.toWidth;
        band.tweenDuration = 0;
      } else {
        band.position = between(band.fromPosition, band.toPosition, ease(t));
        band.width = between(band.fromWidth, band.toWidth, ease(t));
      }
    }
    // Once the settle time has passed the band loses its lay-in mark, and from then on it counts
    // as settled.
    if (band.laidIn != kNone && settled(band, now) >= 1) band.laidIn = kNone;
    if (band.tweenDuration == 0 && band.sanding) {
      // A sanding band has finished tweening to width 0, so the ghost takes `fromWidth`, the width
      // the band had when sanding began. Ghost slots are reused in a ring, and the band's slot is
      // freed.
      ghosts_[nextGhost_] = {band.orientation, band.position, band.fromWidth, now};
      nextGhost_ = (nextGhost_ + 1) % kGhosts;
      band = RectilBand{};
    }
  }
  // Runs before the plane updates, so planes slide towards the cells of this frame's band order.
  reindexPlanes(now);
  for (RectilPlane& plane : planes_) {
    if (plane.active) updatePlane(plane, now);
  }
  for (RectilPlane& plane : leaving_) {
    if (!plane.active) continue;
    updatePlane(plane, now);
    // A leaving plane is freed once both its fade and its slide are done.
    if (plane.colourDuration == 0 && plane.rectDuration == 0) plane = RectilPlane{};
  }
}

void RectilComposition::updatePlane(RectilPlane& plane, double now) {
  if (plane.colourDuration > 0) {
    const float t = progress(now, plane.colourStart, plane.colourDuration);
    if (t >= 1) {
      plane.current = plane.to;
      plane.colourDuration = 0;
    } else {
      for (std::size_t i = 0; i < 3; ++i) plane.current[i] = between(plane.from[i], plane.to[i], ease(t));
    }
  }
  // The cell is recomputed every frame, so a sliding rect follows bands that are still moving.
  const RectilRect cell = cellRect(plane.column, plane.row);
  if (plane.rectKept && plane.rectDuration > 0) {
    const float t = progress(now, plane.rectStart, plane.rectDuration);
    if (t >= 1) {
      plane.rect = cell;
      plane.rectDuration = 0;
    } else {
      for (std::size_t i = 0; i < 4; ++i) plane.rect[i] = between(plane.fromRect[i], cell[i], ease(t));
    }
  } else {
    // Without a kept rect, or with no slide running, the plane sits exactly on its cell.
    plane.rect = cell;
  }
  // Set after the first update, so a new plane snaps onto its cell once and only later changes
  // slide.
  plane.rectKept = true;
}

// When the order of the full bands changes, each plane takes the cell under the middle of what it covered and
// slides to that cell's edges.
void RectilComposition::reindexPlanes(double now) {
  const std::int32_t vertical = orderCode(1);
  const std::int32_t horizontal = orderCode(0);
  // Comparing the two codes is cheap, so the full rebuild below runs only when a full band
  // appears, goes or passes another.
  if (vertical == codeVertical_ && horizontal == codeHorizontal_) return;
  codeVertical_ = vertical;
  codeHorizontal_ = horizontal;
  const RectilList xs = fullPositions(1);
  const RectilList ys = fullPositions(0);
  const auto reindex = [&](RectilPlane& plane) {
    const float cx = (plane.rect[0] + plane.rect[1]) / 2;
    const float cy = (plane.rect[2] + plane.rect[3]) / 2;
    // The new column is the count of full vertical bands left of the old centre. For example, rect
    // 0.3 to 0.7 has centre 0.5, and with xs {0.2, 0.6} the column becomes 1.
    plane.column = static_cast<std::int32_t>(std::count_if(xs.begin(), xs.end(), [&](float x) { return x < cx; }));
    plane.row = static_cast<std::int32_t>(std::count_if(ys.begin(), ys.end(), [&](float y) { return y < cy; }));
    plane.fromRect = plane.rect;
    plane.rectStart = now;
    plane.rectDuration = kTween;
  };
  for (RectilPlane& plane : planes_) {
    if (plane.active && plane.rectKept) reindex(plane);
  }
  for (RectilPlane& plane : leaving_) {
    if (!plane.active || !plane.rectKept) continue;
    // The end time is taken before `reindex`, because the colour tween is restarted below.
    const double end = plane.colourStart + plane.colourDuration;
    reindex(plane);
    plane.from = plane.current;
    plane.to = cellColour(plane.column, plane.row);
    plane.colourStart = now;
    // A leaving plane restarts its fade towards the new cell's ground. It keeps the time left on
    // its old fade, but never less than 0.5 s.
    plane.colourDuration = std::max(0.5f, static_cast<float>(end - now));
  }
}

void RectilComposition::tweenBand(RectilBand& band, double now, float duration, float position, float width) {
  // Starts from the shown position and width rather than the old targets, so an interrupted tween
  // carries on from where the band is.
  band.fromPosition = band.position;
  band.fromWidth = band.width;
  band.toPosition = position;
  band.toWidth = width;
  band.tweenStart = now;
  band.tweenDuration = duration;
}

RectilRevision RectilComposition::revise(std::uint32_t& state, double now, float force) {
  const float strength = std::clamp(force, 0.0f, 1.0f);
  const std::size_t live = liveBands();
  // With fewer than 3 live bands, `d` is 0, so the only possible revision is a lay-in.
  const float d = live < 3 ? 0.0f : uniform(state);
  if (live < 5 && d < 0.18f) return layIn(state, now, strength);
  if (d < 0.5f) return shift(state, now, strength);
  if (d < 0.72f) return recolour(state, now);
  if (d < 0.86f) return reweight(state, now);
  if (live < 5 && d < 0.94f) return split(state, now);
  // With 5 or more live bands, draws from 0.86 up go to sanding. With fewer than 4, those draws
  // change nothing, so sanding never leaves fewer than 3 bands.
  if (live < 4) return RectilRevision::None;
  return sandOne(now);
}

RectilRevision RectilComposition::layIn(std::uint32_t& state, double now, float strength) {
  const std::size_t live = liveBands();
  // Prefers vertical while fewer than half the live bands are vertical. Each direction is capped
  // at 3 bands, so a full direction passes the lay-in to the other.
  const std::uint8_t preferred = liveFacing(1) * 2 < live ? 1 : 0;
  const std::uint8_t orientation = liveFacing(preferred) < 3 ? preferred : static_cast<std::uint8_t>(1 - preferred);
  if (liveFacing(orientation) >= 3) return RectilRevision::None;
  const int slot = firstInactive();
  if (slot < 0) return RectilRevision::None;
  const auto index = static_cast<std::size_t>(slot);
  float x = 0;
  bool found = false;
  for (int draw = 0; draw < 14 && !found; ++draw) {
    x = 0.065f + 0.87f * uniform(state);
    found = positionFits(orientation, x, index);
  }
  if (!found) return RectilRevision::None;

  RectilBand& band = bands_[index];
  band = RectilBand{};
  band.active = true;
  band.orientation = orientation;
  band.position = band.fromPosition = band.toPosition = x;
  // `strength` scales the usual width range by 0.85 to 1.2.
  band.width = band.fromWidth = band.toWidth = (0.85f + 0.35f * strength) * (0.011f + 0.021f * uniform(state));
  // `laidIn` marks the band as not yet settled. Other revisions skip it until `advance` clears the
  // mark.
  band.laidIn = now;

  const auto crossing = static_cast<std::int32_t>(fullPositions(orientation == 1 ? 0 : 1).size());
  // With at least one full crossing band, 28% of new bands cover only part of the span. `start`
  // runs from 0 to cells-1 and `end` from start+1 to cells. With 2 crossings, start 1 and a pick
  // of 0 give end 2.
  if (crossing >= 1 && uniform(state) < 0.28f) {
    const std::int32_t cells = crossing + 1;
    const std::int32_t start = pick(state, cells);
    const std::int32_t end = start + pick(state, cells - start) + 1;
    // A draw that covers the whole span leaves the band full length.
    if (start != 0 || end != cells) {
      band.fullLength = false;
      band.startIndex = start;
      band.endIndex = end;
    }
  }

  // Neighbours of the same direction close by are pushed aside where they may stand.
  for (std::size_t other = 0; other < kBands; ++other) {
    if (other == index || !liveSettled(other) || bands_[other].orientation != orientation) continue;
    RectilBand& neighbour = bands_[other];
    if (std::fabs(neighbour.toPosition - x) > 0.32f) continue;
    // The new band is already live in its slot, so the offered place, 0.045 further away, is
    // checked against it too.
    const float offered = neighbour.toPosition >= x ? neighbour.toPosition + 0.045f : neighbour.toPosition - 0.045f;
    if (positionFits(orientation, offered, other)) tweenBand(neighbour, now, kSettle, offered, neighbour.toWidth);
  }
  return RectilRevision::LayIn;
}

RectilRevision RectilComposition::shift(std::uint32_t& state, double now, float strength) {
  const int slot = pickBand(state);
  if (slot < 0) return RectilRevision::None;
  RectilBand& band = bands_[static_cast<std::size_t>(slot)];
  for (int draw = 0; draw < 14; ++draw) {
    // The offset reaches ±0.06 at strength 0 and ±0.22 at strength 1. It is measured from the
    // target, so repeated shifts do not build up drift.
    const float x = band.toPosition + (0.06f + 0.16f * strength) * (2 * uniform(state) - 1);
    if (!positionFits(band.orientation, x, static_cast<std::size_t>(slot))) continue;
    tweenBand(band, now, kTween, x, band.toWidth);
    return RectilRevision::Shift;
  }
  return RectilRevision::None;
}

RectilRevision RectilComposition::recolour(std::uint32_t& state, double now) {
  RectilPlane* plane = nullptr;
  bool fresh = false;
  // Prefers an active plane that is not fading. Failing that, it takes a free slot. When every
  // slot is fading, nothing changes.
  for (RectilPlane& candidate : planes_) {
    if (candidate.active && candidate.colourDuration == 0) {
      plane = &candidate;
      break;
    }
  }
  if (!plane) {
    for (RectilPlane& candidate : planes_) {
      if (!candidate.active) {
        candidate = RectilPlane{};
        plane = &candidate;
        fresh = true;
        break;
      }
    }
  }
  if (!plane) return RectilRevision::None;

  // Cells across and down are one more than the full bands that cut them, and the new cell is
  // picked uniformly.
  const auto across = static_cast<std::int32_t>(fullPositions(1).size()) + 1;
  const auto down = static_cast<std::int32_t>(fullPositions(0).size()) + 1;
  const std::int32_t column = pick(state, across);
  const std::int32_t row = pick(state, down);
  const auto takeCell = [&] {
    *plane = RectilPlane{};
    plane->active = true;
    plane->column = column;
    plane->row = row;
    plane->current = cellColour(column, row);
  };
  if (fresh) {
    takeCell();
  } else if (plane->column != column || plane->row != row) {
    // The old patch fades back into the canvas from a leaving slot; with none free the plane stays.
    for (RectilPlane& leaving : leaving_) {
      if (leaving.active) continue;
      leaving = *plane;
      leaving.from = plane->current;
      leaving.to = cellColour(plane->column, plane->row);
      leaving.colourStart = now;
      leaving.colourDuration = kTween;
      takeCell();
      break;
    }
  }

  const float u = uniform(state);
  // The odds are red 30%, blue 22%, yellow 20%, grey 10% and the second off-white 18%.
  const RectilColour colour = u < 0.3f    ? red()
                              : u < 0.52f ? blue()
                              : u < 0.72f ? yellow()
                              : u < 0.82f ? grey()
                                          : offWhites()[1];
  // Fades from the shown colour, so recolouring a plane that stayed in its cell does not jump.
  plane->from = plane->current;
  plane->to = colour;
  plane->colourStart = now;
  plane->colourDuration = kTween;
  return RectilRevision::Recolour;
}

RectilRevision RectilComposition::reweight(std::uint32_t& state, double now) {
  const int slot = pickBand(state);
  if (slot < 0) return RectilRevision::None;
  RectilBand& band = bands_[static_cast<std::size_t>(slot)];
  // Keeps the target position and draws a fresh width from the opening range.
  tweenBand(band, now, kTween, band.toPosition, 0.011f + 0.021f * uniform(state));
  return RectilRevision::Reweight;
}

RectilRevision RectilComposition::split(std::uint32_t& state, double now) {
  const int picked = pickBand(state);
  if (picked < 0) return RectilRevision::None;
  RectilBand& band = bands_[static_cast<std::size_t>(picked)];
  // Splits only when the band's direction has at most 2 live bands, so the twin makes at most 3.
  if (liveFacing(band.orientation) > 2) return RectilRevision::None;
  const float w = 0.018f + 0.024f * uniform(state);
  const int slot = firstInactive();
  if (slot < 0) return RectilRevision::None;
  RectilBand& twin = bands_[static_cast<std::size_t>(slot)];
  twin = band;
  twin.active = true;
  twin.sanding = false;
  twin.laidIn = kNone;
  // The twin grows from width 0 at the target plus w, while the original moves to the target minus
  // w. Both end at 0.55 of the old width, 0.036 to 0.084 apart. The twin keeps the original's
  // length and cell span.
  twin.position = twin.fromPosition = twin.toPosition = band.toPosition + w;
  twin.width = twin.fromWidth = 0;
  twin.toWidth = 0.55f * band.toWidth;
  twin.tweenStart = now;
  twin.tweenDuration = kTween;
  tweenBand(band, now, kTween, band.toPosition - w, 0.55f * band.toWidth);
  return RectilRevision::Split;
}

// Thin, central and crowded bands go first.
RectilRevision RectilComposition::sandOne(double now) {
  int best = -1;
  float bestScore = 0;
  for (std::size_t slot = 0; slot < kBands; ++slot) {
    if (!liveSettled(slot)) continue;
    const RectilBand& band = bands_[slot];
    float gap = 1;
    for (std::size_t other = 0; other < kBands; ++other) {
      if (other != slot && live(other) && bands_[other].orientation == band.orientation) {
        gap = std::min(gap, std::fabs(bands_[other].position - band.position));
      }
    }
    // The thinness term is at most 0.5, for width 0.011. The centre term is 2 at the middle and 0
    // beyond 0.25 away. The crowding term is 1.5 when touching and 0 past a gap of 0.15. For
    // example, width 0.011 at 0.5 with a neighbour 0.05 away scores 0.5 + 2 + 1.0 = 3.5.
    const float score = 0.5f * (1 - (band.width - 0.011f) / 0.021f) +
                        2 * std::max(0.0f, 1 - 4 * std::fabs(band.position - 0.5f)) +
                        1.5f * std::max(0.0f, 1 - gap / 0.15f);
    // A strict comparison, so on a tie the lower slot wins.
    if (best < 0 || score > bestScore) {
      best = static_cast<int>(slot);
      bestScore = score;
    }
  }
  if (best < 0) return RectilRevision::None;
  RectilBand& band = bands_[static_cast<std::size_t>(best)];
  band.sanding = true;
  // Narrows in place to width 0. `advance` then turns the band into a ghost and frees its slot.
  tweenBand(band, now, kTween, band.position, 0);
  return RectilRevision::Sand;
}

}  // namespace lum
