#include "win/NaturalOrder.h"

namespace lum::win {
namespace {

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

int sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

// Where a character stands among the others: blanks and punctuation by byte, then letters without case, then
// anything beyond ASCII.
int characterKey(unsigned char c) {
  if (c >= 0x80) return 512 + c;
  if (isLetter(c)) return 256 + (c | 0x20);
  return c;
}

// Compares the runs of digits starting at i and j by value, then the one with more leading zeros first; moves i
// and j past them.
int compareNumbers(std::string_view a, std::size_t& i, std::string_view b, std::size_t& j) {
  const auto runEnd = [](std::string_view text, std::size_t from) {
    while (from < text.size() && isDigit(static_cast<unsigned char>(text[from]))) ++from;
    return from;
  };
  const auto significant = [](std::string_view text, std::size_t from, std::size_t end) {
    while (from + 1 < end && text[from] == '0') ++from;
    return from;
  };
  const std::size_t aEnd = runEnd(a, i), bEnd = runEnd(b, j);
  const std::size_t aFrom = significant(a, i, aEnd), bFrom = significant(b, j, bEnd);
  const std::size_t aDigits = aEnd - aFrom, bDigits = bEnd - bFrom;
  if (aDigits != bDigits) return aDigits < bDigits ? -1 : 1;
  if (const int byValue = sign(a.substr(aFrom, aDigits).compare(b.substr(bFrom, bDigits))); byValue != 0) {
    return byValue;
  }
  const std::size_t aRun = aEnd - i, bRun = bEnd - j;
  if (aRun != bRun) return aRun > bRun ? -1 : 1;
  i = aEnd;
  j = bEnd;
  return 0;
}

}  // namespace

int naturalCompare(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    if (i == a.size()) return -1;
    if (j == b.size()) return 1;
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[j]);
    if (isDigit(x) && isDigit(y)) {
      if (const int byNumber = compareNumbers(a, i, b, j); byNumber != 0) return byNumber;
      continue;
    }
    if (isDigit(x) != isDigit(y)) {
      // A digit goes before letters and other scripts, after blanks and punctuation.
      const unsigned char other = isDigit(x) ? y : x;
      const bool digitFirst = isLetter(other) || other >= 0x80;
      return (digitFirst == isDigit(x)) ? -1 : 1;
    }
    const int xKey = characterKey(x), yKey = characterKey(y);
    if (xKey != yKey) return xKey < yKey ? -1 : 1;
    ++i;
    ++j;
  }
  return sign(a.compare(b));
}

bool pickedPathLess(std::string_view a, std::string_view b) {
  const auto nameOf = [](std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
  };
  const int byName = naturalCompare(nameOf(a), nameOf(b));
  if (byName != 0) return byName < 0;
  return naturalCompare(a, b) < 0;
}

}  // namespace lum::win
