#include "os/TypeFace.h"

#include <array>
#include <string_view>

namespace lum::os {
namespace {

constexpr const char* plainSans = "DejaVu Sans";

struct FamilyRow {
  std::string_view key;  // matches a name it begins, without regard to ASCII case
  const char* family;
};

// First match wins, so a longer key comes before a key it begins with.
constexpr std::array<FamilyRow, 16> families{{
    {"HelveticaNeue", "Liberation Sans"},
    {"Helvetica", "Liberation Sans"},
    {"SFMono", "DejaVu Sans Mono"},
    {"SFPro", "DejaVu Sans"},
    {"Menlo", "DejaVu Sans Mono"},
    {"Monaco", "DejaVu Sans Mono"},
    {"Courier", "Liberation Mono"},
    {"Optima", "DejaVu Sans"},
    {"Copperplate", "DejaVu Serif"},
    {"SnellRoundhand", "DejaVu Serif"},
    {"ChalkboardSE", "DejaVu Sans"},
    {"Georgia", "DejaVu Serif"},
    {"Futura", "DejaVu Sans"},
    {"BradleyHand", "DejaVu Serif"},
    {"Consolas", "DejaVu Sans Mono"},
    // The user-interface face of the overlays and the controls window: their boxes are sized for its narrow
    // widths, which Liberation Sans keeps and DejaVu Sans, much wider, does not.
    {"Segoe", "Liberation Sans"},
}};

struct WeightRule {
  std::string_view word;
  int weight;
};

// In order: "semibold" must be found before "bold", "extralight" before "light".
constexpr std::array<WeightRule, 12> weights{{
    {"black", 900}, {"heavy", 900}, {"extrabold", 800}, {"ultrabold", 800}, {"semibold", 600},
    {"demibold", 600}, {"bold", 700}, {"medium", 500}, {"extralight", 200}, {"ultralight", 200},
    {"thin", 100}, {"light", 300},
}};

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = lower(c);
  return out;
}

bool beginsWith(std::string_view text, std::string_view key) {
  return text.size() >= key.size() && lowered(text.substr(0, key.size())) == lowered(key);
}

int weightOf(const std::string& suffix) {
  for (const WeightRule& rule : weights)
    if (suffix.find(rule.word) != std::string::npos) return rule.weight;
  return 400;
}

}  // namespace

TypeFace typeFaceFor(const char* name) {
  const std::string_view whole = name != nullptr ? name : unnamedFace;
  const std::size_t hyphen = whole.find('-');
  const std::string suffix = hyphen == std::string_view::npos ? std::string() : lowered(whole.substr(hyphen + 1));
  TypeFace face{plainSans, weightOf(suffix), false};
  for (const FamilyRow& row : families) {
    if (beginsWith(whole, row.key)) {
      face.family = row.family;
      break;
    }
  }
  face.italic = suffix.find("italic") != std::string::npos || suffix.find("oblique") != std::string::npos;
  return face;
}

}  // namespace lum::os
