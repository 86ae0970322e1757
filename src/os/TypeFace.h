#pragma once
// Typefaces asked for by a designer's name ("HelveticaNeue-Bold", "Optima-Bold", "SFMono-Semibold") and the
// installed face that stands in: one table from each named family to a family of the same kind here, and the
// weight and slant read from the name's suffix.
#include <string>

namespace lum::os {

struct TypeFace {
  std::string family;  // an installed family
  int weight = 400;    // 100 (thin) to 900 (black)
  bool italic = false;
};

// The face a null name stands for.
inline constexpr const char* unnamedFace = "SFMono-Semibold";

// A null name means the unnamed face; an empty one or a family the table does not know gives the plain sans.
TypeFace typeFaceFor(const char* name);

}  // namespace lum::os
