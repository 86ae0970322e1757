/*
 * Turns what is heard into the Kit's drum records: the constructor splits the particle pool into
 * one contiguous range per drum, startCursors places a throw cursor in each range, and each frame
 * hear clears the last throw, picks the struck drum from the band sums and has throwFrom fill that
 * drum's throw. kitPan weighs the left and right spectra over the drum's band to give the throw
 * its lean. The records are what the kernels read, so hear must run before they are bound.
 */
#include "places/vol3/KitDrums.h"

#include <algorithm>
#include <cmath>

#include "hearing/Heard.h"
#include "os/LaunchSeed.h"

namespace lum {
namespace {

struct DrumLook {
  float colour[3];
  float scale;
  float poolShare;
  float throwShare;
  float speed;
  float spread;
  float lowHz;  // the band the drum is heard in, where its channels' balance is weighed
  float highHz;
};

// Rows follow the Drum order, kick to cymbal; the cymbal's pool share is never read because the
// last drum takes what is left.
constexpr DrumLook kLooks[KitDrums::kDrums] = {
    {{1.0f, 0.26f, 0.10f}, 0.85f, 0.40f, 0.055f, 0.95f, 0.12f, 40, 110},
    {{1.0f, 0.66f, 0.18f}, 0.95f, 0.25f, 0.07f, 1.15f, 0.18f, 110, 350},
    {{0.42f, 1.0f, 0.52f}, 1.05f, 0.17f, 0.09f, 1.35f, 0.26f, 1500, 6000},
    {{0.30f, 0.82f, 1.0f}, 1.2f, 0.11f, 0.13f, 1.6f, 0.34f, 6000, 16000},
    {{0.72f, 0.46f, 1.0f}, 1.35f, 0.0f, 0.20f, 1.48f, 0.42f, 6000, 16000},
};

int drumOf(BandKind kind) {
  switch (kind) {
    case BandKind::low: return KitDrums::kKick;
    case BandKind::lowMid: return KitDrums::kTom;
    case BandKind::highMid: return KitDrums::kSnare;
    case BandKind::top: return KitDrums::kHat;
    case BandKind::topHeld: return KitDrums::kCymbal;
    default: return KitDrums::kNone;
  }
}

}  // namespace

float kitPan(const Heard& heard, int drum) {
  const DrumLook& look = kLooks[drum];
  if (heard.leftSpectrum.empty() || heard.leftSpectrum.size() != heard.rightSpectrum.size() || !(heard.nyquist > 0)) {
    return 0.0f;
  }
  const float left = spectrumBandSum(heard.leftSpectrum, heard.nyquist, look.lowHz, look.highHz);
  const float right = spectrumBandSum(heard.rightSpectrum, heard.nyquist, look.lowHz, look.highHz);
  // A side that is not finite would carry into the lean and fling the throw off the picture.
  if (!std::isfinite(left) || !std::isfinite(right) || !(left + right > 0.0001f)) return 0.0f;
  // Example: left 1 and right 3 give (3 − 1) / 4 = 0.5, a lean to the right.
  return std::clamp((right - left) / (left + right), -1.0f, 1.0f);
}

KitDrums::KitDrums(std::uint32_t pool) : pool_(pool) {
  std::uint32_t first = 0;
  for (std::size_t d = 0; d < kDrums; ++d) {
    KitDrum& drum = drums_[d];
    const DrumLook& look = kLooks[d];
    std::copy(std::begin(look.colour), std::end(look.colour), drum.colour);
    drum.scale = look.scale;
    drum.first = first;
    // Truncating each share leaves the remainder to the cymbal. A pool of 100,000 gives kick
    // 40,000, tom 25,000, snare 17,000, hi-hat 11,000 and cymbal 7,000. With a pool of 1 every
    // other drum gets 0 particles and the cymbal gets 1.
    drum.count = d + 1 < kDrums ? static_cast<std::uint32_t>(static_cast<float>(pool) * look.poolShare) : pool - first;
    first += drum.count;
  }
}

void KitDrums::startCursors(std::uint32_t launch, bool fixed) {
  for (std::size_t d = 0; d < kDrums; ++d) {
    const std::uint32_t count = drums_[d].count;
    if (fixed || count == 0) {
      cursors_[d] = 0;
      continue;
    }
    // The seed is multiplied to mix its bits. The top 24 bits then become a fraction in [0, 1), so
    // the cursor stays below count; for example, count 40,000 and 0.5 give 20,000.
    const std::uint32_t mixed = seedFor(launch, static_cast<std::uint32_t>(d)) * 2654435761u;
    const double unit = static_cast<double>(mixed >> 8) * 0x1p-24;
    cursors_[d] = static_cast<std::uint32_t>(static_cast<double>(count) * unit);
  }
}

int KitDrums::hear(const Heard* heard, float dt, bool paused, float aspect) {
  const float a = aspect > 0 ? aspect : 1.0f;
  // Every frame starts with no throw (start and thrown at 0), so the kernels launch nothing unless
  // a strike below sets them again.
  for (KitDrum& drum : drums_) {
    drum.left = -a + 0.02f;
    drum.right = a - 0.02f;
    drum.start = drum.thrown = 0;
    drum.speed = drum.spread = drum.lean = 0;
  }
  if (!heard) return kNone;
  // The band sums are fed before the pause check, so they keep following the sound while paused.
  const BandKind kind = sumBands(sums_, *heard, dt);
  const float strongest = std::max({heard->kickStrength, heard->lowMidStrength, heard->midStrength, heard->hatStrength});
  const int drum = paused ? kNone : drumOf(kind);
  if (drum == kNone) return kNone;
  // Strength is half the loudest band strength, capped at 1: a strongest value of 1.2 gives 0.6.
  throwFrom(drum, std::min(1.0f, strongest * 0.5f), kitPan(*heard, drum));
  stereo_ = !heard->leftSpectrum.empty();
  return drum;
}

void KitDrums::throwFrom(int d, float strength, float pan) {
  KitDrum& drum = drums_[static_cast<std::size_t>(d)];
  const DrumLook& look = kLooks[d];
  // The hit is counted and the pan kept even for a drum whose range is empty.
  ++hits_[static_cast<std::size_t>(d)];
  lastPan_ = pan;
  if (drum.count == 0) return;
  // Example: a kick with 40,000 particles at strength 0.6 gives (0.35 + 0.39) × 0.055 × 40,000 ≈
  // 1,628. The clamp keeps at least 1 and never more than the range.
  const auto wanted = static_cast<std::uint32_t>((0.35f + 0.65f * strength) * look.throwShare * static_cast<float>(drum.count));
  drum.thrown = std::clamp(wanted, 1u, drum.count);
  drum.start = cursors_[static_cast<std::size_t>(d)];
  drum.speed = (0.8f + 0.45f * strength) * look.speed * 0.93564236f;
  drum.spread = look.spread;
  drum.lean = pan * -0.45f;
  // The sum is taken in 64 bits before wrapping. Start 39,000 plus 1,628 in a range of 40,000
  // moves the cursor to 628.
  cursors_[static_cast<std::size_t>(d)] = static_cast<std::uint32_t>((std::uint64_t{drum.start} + drum.thrown) % drum.count);
}

}  // namespace lum
