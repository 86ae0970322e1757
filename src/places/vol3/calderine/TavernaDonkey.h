#pragma once
// The terrace's donkey: it waits off the terrace while the music plays, crosses (from x 9.5 to -1) when the
// music hushes or falls silent, stands when plates fly near its path, and when the music comes back while it is
// out it stands stubbornly and makes gestures (turns its head, pricks its ears, wiggles, shakes its head) until
// it gives in or the music hushes again.
#include <cstdint>

namespace lum {

// What the place hands the donkey each unpaused frame.
struct DonkeyInputs {
  double dt = 0;
  float peak = 0;
  float level = 0;
  bool beating = false;  // the beat rate is above 0
  bool newBar = false;
  std::uint32_t barId = 0;  // the bar counter plus the bar seed
  std::int32_t section = 0;  // 0 none, 1 louder, 2 quieter, 3 back after silence, 4 long unchanged
  bool dangerAhead = false;
  float lookDraw = 0;
  bool forced = false;
  double sectionDraw = 1;
  bool dare = false;
};

struct DonkeyGesture {
  std::uint32_t kind = 0;  // 0 look, ears and wiggle; 1 look and ears; 2 ears and wiggle; 3 a shake of the head
  double leadIn = 0;  // seconds of stillness before it
  double rise = 0;
  double length = 0;
  float amplitude = 0;
  float second = 0;
  float frequency = 0;  // a second
  float sign = 1;
};

struct GestureValues {
  float look = 0;
  float ears = 0;
  float wiggle = 0;
  float shake = 0;
};

// The gesture number `count` of the crossings so far, drawn whole.
DonkeyGesture donkeyGesture(std::uint32_t count, std::uint32_t crossings);
// The pose `t` seconds after a gesture's start, as far as the donkey stands (`stand` 0 to 1).
GestureValues gestureValues(float stand, const DonkeyGesture& gesture, double t);

struct TavernaDonkey {
  std::uint32_t quiet = 0;  // 0 the music plays, 1 it has hushed, 2 silence
  bool crossing = false;
  float walked = 0;  // its x is 9.5 - walked
  float stand = 0;  // 0 walking to 1 standing still
  float linger = 0;  // seconds since danger was last seen ahead
  bool gaveIn = false;
  bool byTheDie = false;
  double shortLevel = 0;
  double longLevel = 0;
  double quietLevel = 0;
  double stoodTime = 0;
  std::uint32_t gestures = 0;
  double gestureStart = 0;
  double silenceTime = 0;
  double soundTime = 0;
  double quietTime = 0;
  std::uint32_t crossings = 0;

  // What the last step changed, for the log.
  struct Changes {
    std::uint32_t oldQuiet = 0;
    bool gaveIn = false;
    bool crossingChanged = false;
    bool stoodUp = false;
  } changes;

  explicit TavernaDonkey(std::uint32_t gestureSeed = 0) : gestures(gestureSeed) {}

  float x() const { return 9.5f - walked; }
  // One frame; nothing when the time step is not above 0 or not finite.
  void step(const DonkeyInputs& in);
  // The four lines of LUM_TAV_THROW_LOG for the last step, when it is set now.
  void log(double musicTime, std::uint32_t bar, std::int32_t section) const;

 private:
  void hearQuiet(const DonkeyInputs& in);
  void wait(const DonkeyInputs& in, std::uint32_t oldQuiet);
  void cross(const DonkeyInputs& in);
  bool gesture(double dt);
};

}  // namespace lum
