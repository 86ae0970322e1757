/*
 * Builds the mist clock's segment masks for time, weekday and date, and reads the user's date
 * order and hour count from the C library's locale formats. Those formats are first turned into
 * date-pattern letters by `patternOfFormat`, so that `dateOrderOf` and `twelveHourOf` only have to
 * read pattern letters. Any part of the face whose input is out of range is left as zero masks,
 * which draw nothing.
 */
#include "places/vol4/MistClock.h"

#include <langinfo.h>
#include <locale.h>

namespace lum {
namespace {

constexpr std::array<std::uint32_t, 10> kDigits = {0x3F, 0x06, 0xDB, 0xCF, 0xE6, 0xED, 0xFD, 0x07, 0xFF, 0xEF};
constexpr std::array<const char*, 7> kWeekdays = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};

// Covers only the letters the weekday names use; any other character gets mask 0 and shows blank.
std::uint32_t letterMask(char letter) {
  switch (letter) {
    case 'A':
      return 0xF7;
    case 'D':
      return 0x120F;
    case 'E':
      return 0x79;
    case 'F':
      return 0x71;
    case 'H':
      return 0xF6;
    case 'I':
      return 0x1209;
    case 'M':
      return 0x536;
    case 'N':
      return 0x2136;
    case 'O':
      return 0x3F;
    case 'R':
      return 0x20F3;
    case 'S':
      return 0xED;
    case 'T':
      return 0x1201;
    case 'U':
      return 0x3E;
    case 'W':
      return 0x2836;
    default:
      return 0;
  }
}

// Fills two neighbouring date cells; `value / 10 % 10` keeps the tens digit to one place, and 7
// shows as 0 then 7.
void putPair(MistClockFace& face, int at, int value) {
  face.date[std::size_t(at)] = kDigits[std::size_t(value / 10 % 10)];
  face.date[std::size_t(at) + 1] = kDigits[std::size_t(value % 10)];
}

// The pattern letters of one conversion of a C library format; empty for one without a counterpart.
std::string_view patternOf(char conversion) {
  switch (conversion) {
    case 'd':
      return "dd";
    case 'e':
      return "d";
    case 'm':
      return "MM";
    case 'Y':
      return "yyyy";
    case 'y':
      return "yy";
    case 'H':
      return "HH";
    case 'k':
      return "H";
    case 'I':
      return "h";
    case 'l':
      return "h";
    case 'M':
      return "mm";
    case 'S':
      return "ss";
    case 'p':
      return "tt";
    case 'D':
      return "MM/dd/yy";
    case 'F':
      return "yyyy-MM-dd";
    case 'R':
      return "HH:mm";
    case 'T':
      return "HH:mm:ss";
    case 'r':
      return "h:mm:ss tt";
    default:
      return {};
  }
}

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

MistClockFace mistClockFace(int hour, int minute, int weekday, int day, int month, int year, std::uint8_t dateOrder,
                            bool twelveHour) {
  MistClockFace face;
  if (hour >= 0 && hour < 24 && minute >= 0 && minute < 60) {
    face.pm = twelveHour && hour > 11;
    // In 12-hour mode hour 0 shows as 12 and hour 13 shows as 1.
    const int shown = twelveHour ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
    // A 12-hour tens digit of zero is left blank, so 9 shows as " 9"; 24-hour mode shows it as 09.
    face.time[0] = twelveHour && shown < 10 ? 0 : kDigits[std::size_t(shown / 10)];
    face.time[1] = kDigits[std::size_t(shown % 10)];
    face.time[2] = kDigits[std::size_t(minute / 10)];
    face.time[3] = kDigits[std::size_t(minute % 10)];
  }
  if (weekday >= 0 && weekday <= 6) {
    for (std::size_t i = 0; i < 3; ++i) face.weekday[i] = letterMask(kWeekdays[std::size_t(weekday)][i]);
  }
  if (year >= 0 && day >= 1 && day <= 31 && month >= 1 && month <= 12) {
    const int yy = year % 100;
    // Only orders 1 and 2 are special-cased; every other value falls back to month, day, year.
    const std::array<int, 3> pairs = dateOrder == 2   ? std::array<int, 3>{yy, month, day}
                                     : dateOrder == 1 ? std::array<int, 3>{day, month, yy}
                                                      : std::array<int, 3>{month, day, yy};
    for (int i = 0; i < 3; ++i) putPair(face, 2 * i, pairs[std::size_t(i)]);
  }
  return face;
}

std::string patternOfFormat(std::string_view format) {
  std::string pattern;
  bool quoted = false;
  // Letters and quote marks go inside a quoted run and other text goes outside, so "%Hh%M" becomes
  // "HH'h'mm", while "%d.%m.%Y" becomes "dd.MM.yyyy" with no quotes.
  const auto literal = [&](char c) {
    const bool letter = isLetter(c) || c == '\'';
    if (letter != quoted) {
      pattern += '\'';
      quoted = letter;
    }
    // Each byte of a character outside ASCII turns into its own space.
    pattern += (static_cast<unsigned char>(c) < 128) ? c : ' ';
  };
  for (std::size_t i = 0; i < format.size(); ++i) {
    // A '%' that ends the format is copied as plain text.
    if (format[i] != '%' || i + 1 == format.size()) {
      literal(format[i]);
      continue;
    }
    std::size_t at = i + 1;
    // Modifiers and flags are skipped, so "%-d" and "%Ey" are read like "%d" and "%y".
    while (at < format.size() && (format[at] == 'E' || format[at] == 'O' || format[at] == '-' || format[at] == '_' ||
                                  format[at] == '0' || format[at] == '^' || format[at] == '#')) {
      ++at;
    }
    // When the format ends after the flags, those flags are dropped.
    if (at == format.size()) break;
    i = at;
    if (format[at] == '%') {
      literal('%');
      continue;
    }
    // The open quote is closed so that the pattern letters that follow are read as fields and not
    // as text.
    if (quoted) {
      pattern += '\'';
      quoted = false;
    }
    pattern += patternOf(format[at]);
  }
  if (quoted) pattern += '\'';
  return pattern;
}

std::string localePattern(std::string_view skeleton) {
  // The empty locale name takes the time locale from the environment; when it cannot be made the
  // pattern is empty.
  const locale_t user = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
  if (user == static_cast<locale_t>(nullptr)) return {};
  // Only "j" selects the time format; every other skeleton selects the date format.
  const char* format = nl_langinfo_l(skeleton == "j" ? T_FMT : D_FMT, user);
  std::string pattern = format ? patternOfFormat(format) : std::string();
  // The format belongs to the locale, so it is converted into an owned string before the locale is
  // freed.
  freelocale(user);
  return pattern.substr(0, 128);
}

// When 'y' comes before both 'M' and 'd' the order is 2, when 'd' comes before 'M' it is 1, and
// otherwise it is 0. So "yyyy-MM-dd" gives 2, "dd.MM.yyyy" gives 1, and "MM/dd/yy" or an empty
// pattern gives 0.
std::uint8_t dateOrderOf(std::string_view pattern) {
  const std::size_t y = pattern.find('y'), m = pattern.find('M'), d = pattern.find('d');
  if (y != std::string_view::npos && y < m && y < d) return 2;
  if (m != std::string_view::npos && d < m) return 1;
  return 0;
}

// The first unquoted hour letter decides: 'H' or 'k' means 24 hours and 'h' or 'K' means 12. With
// no hour letter, a day-period letter a, b or B means 12 hours, so "h:mm:ss tt" is true as soon as
// it reaches 'h'.
bool twelveHourOf(std::string_view pattern) {
  bool quoted = false, marked = false;
  for (char c : pattern) {
    if (c == '\'') {
      quoted = !quoted;
    } else if (quoted) {
      continue;
    } else if (c == 'H' || c == 'k') {
      return false;
    } else if (c == 'K' || c == 'h') {
      return true;
    } else if (c == 'a' || c == 'b' || c == 'B') {
      marked = true;
    }
  }
  return marked;
}

}  // namespace lum
