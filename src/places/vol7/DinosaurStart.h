#pragma once
// The dinosaur's starting time of day and first visitor, chosen by hand through LUM_DINOSAUR_DAY and
// LUM_DINOSAUR_VISITOR to look at one hour or one visitor at once. Only the start: everything later follows the
// seed as usual.
#include <optional>
#include <string>

namespace lum {

struct DinosaurStart {
  double timeOfDay = 0;  // 0 up to 6
  int visitor = 0;       // 0 to 3
};

struct DinosaurStartTexts {
  std::optional<std::string> day;
  std::optional<std::string> visitor;
};

// The start the texts ask for over `seeded`: the visitor as a whole decimal number (text that is no number reads
// 0) held to 0..3; the day as a real number held to 0..5.999. A day that is not a finite number ("nan", "inf")
// would stay in the picture for good, so it is refused: `dayRefused` is set and the seeded time of day kept.
// Nothing when neither text is given.
std::optional<DinosaurStart> dinosaurStartFrom(const DinosaurStartTexts& texts, const DinosaurStart& seeded,
                                               bool& dayRefused);

// The same from the two variables, read at each call; a refused day is reported once a run with `tag`.
std::optional<DinosaurStart> dinosaurStart(const char* tag, const DinosaurStart& seeded);

}  // namespace lum
