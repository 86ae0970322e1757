#include "places/vol5/CoveredRects.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string>

#include "os/Tunables.h"

namespace lum {
namespace {

// The number at the start of a field, blanks before it skipped and anything after it ignored; none when the
// field does not start with one.
std::optional<double> leadingNumber(std::string_view field) {
  const std::string text(field);
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return std::nullopt;
  return value;
}

// The four numbers of an entry, or none when a field before the fourth yields no number.
std::optional<std::array<double, 4>> entryNumbers(std::string_view entry) {
  std::array<double, 4> numbers{};
  for (std::size_t i = 0; i < 4; ++i) {
    const std::size_t comma = entry.find(',');
    const std::optional<double> number = leadingNumber(entry.substr(0, comma));
    if (!number) return std::nullopt;
    numbers[i] = *number;
    if (comma == std::string_view::npos) {
      if (i < 3) return std::nullopt;
      break;
    }
    entry.remove_prefix(comma + 1);
  }
  return numbers;
}

}  // namespace

CoveredRects parseCoveredRects(std::string_view text) {
  CoveredRects list;
  while (!text.empty() && list.count < CoveredRects::kMost) {
    const std::size_t semicolon = text.find(';');
    const std::string_view entry = text.substr(0, semicolon);
    text = semicolon == std::string_view::npos ? std::string_view() : text.substr(semicolon + 1);
    const std::optional<std::array<double, 4>> numbers = entryNumbers(entry);
    if (!numbers) continue;
    const double x0 = std::max((*numbers)[0], 0.0), y0 = std::max((*numbers)[1], 0.0);
    const double x1 = std::min((*numbers)[2], 1.0), y1 = std::min((*numbers)[3], 1.0);
    if (!(x0 < x1) || !(y0 < y1)) continue;
    double* rect = list.rects[list.count++];
    rect[0] = x0;
    rect[1] = y0;
    rect[2] = x1;
    rect[3] = y1;
  }
  return list;
}

CoveredRects coveredRects() {
  static const CoveredRects list = [] {
    const std::optional<std::string> text = tunableText("LUM_COVERED");
    return text ? parseCoveredRects(*text) : CoveredRects{};
  }();
  return list;
}

}  // namespace lum
