#pragma once
// Turns the melody note the hearing carries into a few slowly moving values a place can draw with: where the
// newest note sits against the recent run of the tune, how present the melody is, and a colour direction from
// the note's place on the circle of fifths. A plain value, stepped once a frame by its owner.
namespace lum {

struct MelodyFollower {
  bool started = false;
  float centre = 60;  // the slowly following middle of the tune, a note number
  float height = 0.5f;  // 0 an octave or more below the centre, 1 an octave or more above
  float level = 0;  // how present the melody is, 0 to 1
  float colourX = 0;  // eased unit vector of the note's angle on the circle of fifths: its length shrinks
  float colourY = 0;  // while the tune wanders between distant keys

  // `voiced` is the record's melody-voiced flag and its analysis-delivered flag together.
  void update(bool voiced, float note, double dt);
};

// A note number's pitch class, 0 to 11, negative numbers included.
int pitchClassOf(float note);

}  // namespace lum
