#pragma once
// A carp streamer flying from its pole: a chain of 25 points in its own flat frame (in streamer lengths, the mouth
// at the origin, the wind blowing toward -x) that fills with air from the mouth back when the wind rises, streams
// away from it, sags under its weight and swims with a travelling sideways wave.
#include <array>
#include <cstdint>

namespace lum {

inline constexpr int kCarpPoints = 25;

struct CarpStreamer {
  std::array<std::array<float, 2>, kCarpPoints> points{};
  std::array<std::array<float, 2>, kCarpPoints> previous{};
  float mouthFill = 0.0f;
  std::array<float, kCarpPoints - 1> segmentFill{};
  float phaseA = 0.0f, phaseB = 0.0f;
};

struct CarpStreamerStyle {
  std::uint8_t fillsWithWind = 1;
  float wave = 0.35f;       // strength of the swimming wave
  float bend = 0.3f;        // how much a full streamer resists bending
  float frontBend = 0.4f;   // more of it along the front quarter
  float taper = 0.6f;       // how much less wind the tail catches
};

inline constexpr CarpStreamerStyle kCarpStyle{1, 0.35f, 0.3f, 0.4f, 0.6f};
inline constexpr CarpStreamerStyle kBannerStyle{0, 0.9f, 0.05f, 0.0f, 0.3f};

// A gust crossing the picture: where it is (a horizontal picture place) and how strong.
struct CarpGust {
  float position = 0.0f;
  float strength = 0.0f;
  std::uint8_t active = 0;
};

// A streamer hanging straight down and slightly left, empty of air.
CarpStreamer straightStreamer();

// Advances `streamer` by `dt` seconds (at most 0.05, in substeps of at most 1/240 s) in the steady `wind` (0 to 1)
// and the gusts. `pole` is the mouth's picture place (only x is read), `scale` one streamer length in picture
// places. Nothing happens when dt is not above 0 or the wind is not finite.
void stepStreamer(CarpStreamer& streamer, const std::array<float, 2>& pole, float scale,
                  const CarpStreamerStyle& style, float wind, const std::array<CarpGust, 4>& gusts, double dt);

}  // namespace lum
