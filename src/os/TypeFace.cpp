#include "os/TypeFace.h"

#include <array>
#include <string_view>

namespace lum::os {
namespace {

// The family a designer's name stands for when no row of the table below matches it.
constexpr std::string_view plainFamily = "Segoe UI";

struct NameRow {
  std::string_view key;     // matches a name it begins, without regard to ASCII case
  std::string_view family;  // the family the name stands for
};

// First match wins, so a longer key comes before a key it begins with.
constexpr std::array<NameRow, 14> designerFamilies{{
    {"HelveticaNeue", "Arial"},
    {"Helvetica", "Arial"},
    {"SFMono", "Consolas"},
    {"SFPro", "Segoe UI"},
    {"Menlo", "Consolas"},
    {"Monaco", "Consolas"},
    {"Courier", "Courier New"},
    {"Optima", "Candara"},
    {"Copperplate", "Georgia"},
    {"SnellRoundhand", "Gabriola"},
    {"ChalkboardSE", "Segoe Print"},
    {"Georgia", "Georgia"},
    {"Futura", "Bahnschrift"},
    {"BradleyHand", "Segoe Script"},
}};

struct InstalledRow {
  std::string_view family;  // a family the first table names; a name may also begin with it directly
  const char* installed;    // the installed family of the same kind
};

constexpr std::array<InstalledRow, 10> installedFamilies{{
    // The user-interface face of the overlays and the controls window: their boxes are sized for its narrow
    // widths, which Liberation Sans keeps and DejaVu Sans, much wider, does not.
    {"Segoe UI", "Liberation Sans"},
    {"Arial", "Liberation Sans"},
    {"Consolas", "DejaVu Sans Mono"},  // the rate box's figures keep their columns
    {"Courier New", "Liberation Mono"},
    {"Candara", "DejaVu Sans"},
    {"Georgia", "DejaVu Serif"},
    {"Gabriola", "DejaVu Serif"},
    {"Segoe Print", "DejaVu Sans"},
    {"Bahnschrift", "DejaVu Sans"},
    {"Segoe Script", "DejaVu Serif"},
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

// The family a designer's name stands for; a name that is itself one of those families ("Consolas",
// "Segoe UI") stands for itself.
std::string_view familyNamed(std::string_view name) {
  for (const NameRow& row : designerFamilies)
    if (beginsWith(name, row.key)) return row.family;
  for (const InstalledRow& row : installedFamilies)
    if (beginsWith(name, row.family)) return row.family;
  return plainFamily;
}

const char* installedFor(std::string_view family) {
  for (const InstalledRow& row : installedFamilies)
    if (row.family == family) return row.installed;
  return installedFamilies.front().installed;
}

}  // namespace

TypeFace typeFaceFor(const char* name) {
  const std::string_view whole = name != nullptr ? name : unnamedFace;
  const std::size_t hyphen = whole.find('-');
  const std::string suffix = hyphen == std::string_view::npos ? std::string() : lowered(whole.substr(hyphen + 1));
  const std::string_view family = familyNamed(whole);
  TypeFace face{installedFor(family), weightOf(suffix), false, std::string(family)};
  face.italic = suffix.find("italic") != std::string::npos || suffix.find("oblique") != std::string::npos;
  return face;
}

}  // namespace lum::os
