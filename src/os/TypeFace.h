#pragma once
// Typefaces asked for by a designer's name ("HelveticaNeue-Bold", "Optima-Bold", "SFMono-Semibold") and the
// installed face that stands in: one table from the name to the family it stands for, a second from that family
// to an installed family of the same kind, and the weight and slant read from the name's suffix.
#include <string>

namespace lum::os {

struct TypeFace {
  std::string family;  // an installed family
  int weight = 400;    // 100 (thin) to 900 (black)
  bool italic = false;
  std::string named;   // the family the designer's name stands for ("Arial" for "HelveticaNeue-Bold")
};

// The face a null name stands for.
inline constexpr const char* unnamedFace = "SFMono-Semibold";

// A null name means the unnamed face; an empty one or a family neither table knows gives "Segoe UI", the plain
// sans.
TypeFace typeFaceFor(const char* name);

}  // namespace lum::os
