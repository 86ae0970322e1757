#pragma once
// Which lamp-group bake a painting traces next. A plain painting goes round its groups. One with cameras traces
// the camera shown first and then the others, passing over settled groups. A swinging painting traces the two
// stops around the eye's turn, and now and then a group of a far stop, so that every stop is ready when the eye
// turns to it.
#include <cstdint>
#include <functional>

namespace lum {

struct StopStepping {
  std::int32_t groups = 1;      // lamp groups a stop
  std::int32_t stops = 1;       // cameras or swing stops; 1 for a plain painting
  bool swings = false;
  bool cameras = false;
  std::uint64_t stepCount = 0;  // a swinging painting's steps
  std::int32_t nearTurn = 0;
  std::int32_t farTurn = 0;

  // The bake after bake `traced`: `shown` is the camera shown, or for a swing the stop the eye's turn lies in
  // (its lower of the two near stops is 0 for a turn below 0, else 1), `turnBelowZero` that turn's side, and
  // `settled` says whether a bake is settled.
  int next(int traced, int shown, bool turnBelowZero, const std::function<bool(int)>& settled);

 private:
  int nextSwung(bool turnBelowZero);
  int nextCamera(int traced, int shown, const std::function<bool(int)>& settled) const;
};

}  // namespace lum
