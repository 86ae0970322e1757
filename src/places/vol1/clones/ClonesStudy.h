#pragma once
// The clones' study mode: instead of following the music, every card's dancer is shown each move of its list in
// turn, 16 beats of a steady clock a move; in the second half of a move the dancer is turned round once, so that
// the move is seen travelling both ways.
#include <optional>

namespace lum {

class ClonesStudy {
 public:
  static constexpr double kBeatsAMove = 16;

  explicit ClonesStudy(double tempo) : tempo_(tempo) {}

  // The tempo a LUM_CLONES_STUDY value asks for: its number when above 0, else 30.
  static double tempoFrom(const char* value);
  // The move studied at `clock` beats: the list's moves in order, passing over the moonwalk.
  static int moveAt(double clock);

  // One frame: moves the clock on (not while paused) and forces the dancer's move for the part of the study
  // it has reached, `heading` being the way the dancer travels now. Answers the clock, the dancer's beat.
  double follow(double dt, bool paused, float heading);

  double tempo() const { return tempo_; }
  int move() const { return move_; }

 private:
  double tempo_;
  double clock_ = 0;
  int move_ = -1;
  float startHeading_ = 1;
  bool again_ = false;
};

}  // namespace lum
