#pragma once
// What the music has done in the station hall so far, stepped once a frame: beats counted from the beat clock,
// kicks, new sounds, hi-hats and section changes, the tempo, the loudness and six band groups eased, which of
// three eyes is shown (moving on after 16 bars, or 8 after a section change) and which of two pages the frame
// shows (turned by a hash of each group of eight beats).
#include <array>
#include <cstdint>
#include <span>

namespace lum {

struct DepartureTally {
  bool hasBeat = false;
  double lastBeat = 0;  // the beat clock at the last step
  double beats = 0;     // the sum of the beat clock's forward steps
  std::uint64_t kicks = 0;
  std::uint64_t newSounds = 0;
  std::uint64_t hats = 0;
  std::uint64_t sections = 1;  // section changes heard, plus one
  std::uint64_t eyeBar = 0;
  std::uint64_t eyeSections = 1;
  std::uint64_t bar = 0;
  std::int32_t eye = 1;    // 1..3
  std::int32_t tempo = 0;  // beats a minute, at most 999
  float level = 0;
  std::array<float, 6> bandLevels{};
  float meanLevel = 0;
  std::uint64_t groups = 0;  // groups of eight beats counted
  bool page = false;
  bool pageTurned = false;
  double pageTurnBeat = 0;

  struct Heard {
    std::span<const float> bands{};
    std::span<const float> samples{};
    double beatClock = 0;
    double rate = 0;  // beats a second
    bool kick = false;
    bool onset = false;
    bool hat = false;
    bool sectionChanged = false;
  };

  // One frame of `seconds`; nothing happens unless it is a positive finite number.
  void step(const Heard& heard, double seconds);

 private:
  void countBeats(double beatClock);
  void turnPages();
  void moveEye();
  void ease(std::span<const float> bands, std::span<const float> samples, double seconds);
};

}  // namespace lum
