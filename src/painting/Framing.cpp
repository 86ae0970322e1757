/*
 * Parses a framing text line by line. Each line's first word is a keyword, and Parse::statement
 * hands it to readers that write straight into the Framing. A blank line, or one whose first word
 * starts with '#', is skipped, and any line the statement rejects stops the parse with an error
 * naming its number and text. Camera and thing lines add up, with the first of each kind clearing
 * what the framing held, and a thing may name an earlier thing as its parent. framingText resets
 * the framing, parses it, then checks the place name and trace fragment.
 */
#include "painting/Framing.h"

#include <sstream>
#include <string_view>

namespace lum {
namespace {

bool readNumbers(std::istringstream& line, float* into, int count) {
  for (int i = 0; i < count; ++i) {
    // Stops at the first word that is not a number, and the numbers already read stay written.
    if (!(line >> into[i])) return false;
  }
  return true;
}

bool readWord(std::istringstream& line, std::string& into) { return static_cast<bool>(line >> into); }

// "knob0".."knob3" or "free1".."free3": the digit, or -1.
int digitAfter(std::string_view word, std::string_view stem, char lowest, char highest) {
  // Exactly one character must follow the stem: "knob2" gives 2, while "knob12" and "knob4" give
  // -1.
  if (word.size() != stem.size() + 1 || word.substr(0, stem.size()) != stem) return -1;
  const char digit = word.back();
  return digit >= lowest && digit <= highest ? digit - '0' : -1;
}

// The whole word as a number from 0 to 1, or a negative answer.
float cordOf(const std::string& word) {
  std::istringstream in(word);
  float value = -1;
  if (!(in >> value)) return -1;
  char rest = 0;
  // Any character after the number, as in "0.5x", rejects the whole word.
  if (in >> rest) return -1;
  return value >= 0 && value <= 1 ? value : -1;
}

struct ThingLines {
  bool started = false;
  int next = 0;
};

bool thingFlags(std::istringstream& line, const Framing& framing, int index, FramingThing& thing) {
  bool parentNamed = false;
  bool ridesNamed = false;
  std::string word;
  while (line >> word) {
    // A word beginning with '(' ends the flags, and the rest of the line is not read.
    if (word[0] == '(') return true;
    if (word == "FIXED") {
      // Each flag may come only once on a line, and a repeat fails the line.
      if (thing.fixed) return false;
      thing.fixed = 1;
    } else if (word == "ON") {
      std::string parent;
      if (parentNamed || !readWord(line, parent)) return false;
      int found = -1;
      for (int i = 0; i < index; ++i) {
        // Only the things on earlier lines are searched, so a parent must come before its child.
        if (framing.thingNames[i] == parent) found = i;
      }
      if (found < 0) return false;
      thing.parent = found;
      parentNamed = true;
    } else if (word == "RIDES") {
      std::string axis;
      if (ridesNamed || !readWord(line, axis) || (axis != "x" && axis != "z")) return false;
      thing.rides = axis == "x" ? 1 : 2;
      ridesNamed = true;
    } else if (word == "CORD") {
      std::string number;
      const float cord = thing.cordGiven || !readWord(line, number) ? -1 : cordOf(number);
      // A repeated CORD, a missing word or a value outside 0..1 clears the cord fields and fails
      // the line.
      if (cord < 0) {
        thing.cordGiven = 0;
        thing.cord = 0;
        return false;
      }
      thing.cordGiven = 1;
      thing.cord = cord;
    } else {
      return false;
    }
  }
  return true;
}

bool thingLine(std::istringstream& line, Framing& framing, ThingLines& lines) {
  if (!lines.started) {
    // The first thing line drops every thing and name the framing held, so its things come only
    // from this text.
    framing.things.fill(FramingThing{});
    framing.thingNames.fill(std::string());
    lines = {true, 0};
  }
  // At most 24 things: a 25th thing line fails.
  if (lines.next >= kFramingThings) return false;
  std::string name;
  float numbers[8];
  if (!readWord(line, name) || !readNumbers(line, numbers, 8)) return false;
  for (int i = 0; i < lines.next; ++i) {
    if (framing.thingNames[i] == name) return false;
  }
  FramingThing& thing = framing.things[lines.next];
  // The numbers are x, y, z, turn, width, depth and height, then a shown flag that counts as set
  // above 0.5.
  thing = FramingThing{1, static_cast<std::uint8_t>(numbers[7] > 0.5f), numbers[0], numbers[1], numbers[2],
                       numbers[3], numbers[4], numbers[5], numbers[6]};
  if (!thingFlags(line, framing, lines.next, thing)) {
    // A line with bad flags leaves its slot empty and unnamed, and next is not advanced.
    thing = FramingThing{};
    return false;
  }
  framing.thingNames[lines.next++] = name;
  return true;
}

bool cameraLine(std::istringstream& line, Framing& framing, bool& started) {
  float numbers[7];
  // Seven numbers are needed: eye x, y, z, look x, y, z, and a focal length that must be above 0
  // (NaN fails as well).
  if (!readNumbers(line, numbers, 7) || !(numbers[6] > 0)) return false;
  // The first camera line replaces whatever cameras the framing held.
  if (!started) framing.cameras.clear();
  started = true;
  FramingCamera camera{{numbers[0], numbers[1], numbers[2]}, {numbers[3], numbers[4], numbers[5]}, numbers[6], -1};
  float focus = 0;
  // An eighth number that is not negative sets the camera's focus; without one the focus stays -1,
  // and a word there that is not a number is ignored.
  if (line >> focus) {
    if (focus < 0) return false;
    camera.focus = focus;
  }
  framing.cameras.push_back(camera);
  return true;
}

bool groupsLine(std::istringstream& line, Framing& framing) {
  // Each groups line replaces the whole list, and more than 16 names fails the line.
  framing.groups.clear();
  std::string word;
  while (line >> word && word[0] != '(') framing.groups.push_back(word);
  return framing.groups.size() <= kMostLampGroups;
}

struct Parse {
  Framing& framing;
  ThingLines things;
  bool camerasStarted = false;

  bool statement(const std::string& keyword, std::istringstream& line) {
    Framing& f = framing;
    if (keyword == "eye") return readNumbers(line, f.eye.data(), 3);
    if (keyword == "look") return readNumbers(line, f.look.data(), 3);
    if (keyword == "tilt") return readNumbers(line, &f.tilt, 1);
    if (keyword == "blur") return readNumbers(line, &f.blur, 1);
    if (keyword == "focal") return readNumbers(line, &f.focalLength, 1);
    if (keyword == "focus") return readNumbers(line, &f.focus, 1);
    if (keyword == "stops") return readNumbers(line, &f.stops, 1);
    if (keyword == "place") return readWord(line, f.name);
    if (keyword == "trace") return readWord(line, f.traceFragment);
    if (keyword == "shader") return readWord(line, f.shaderLibrary);
    if (keyword == "light") return readNumbers(line, f.light.data(), 3);
    if (keyword == "camera") return cameraLine(line, f, camerasStarted);
    if (keyword == "groups") return groupsLine(line, f);
    if (keyword == "thing") return thingLine(line, f, things);
    if (const int knob = digitAfter(keyword, "knob", '0', '3'); knob >= 0) {
      return readNumbers(line, f.knobs[knob].data(), 4);
    }
    if (const int free = digitAfter(keyword, "free", '1', '3'); free >= 0) {
      float n[7];
      if (!readNumbers(line, n, 7)) return false;
      // free1 to free3 fill slots 0 to 2; the first number is an on flag above 0.5, then x, y, z,
      // radius, power and kelvin, with `given` set to 1.
      f.freeLamps[free - 1] = FramingLamp{static_cast<std::uint8_t>(n[0] > 0.5f), 1, n[1], n[2], n[3], n[4], n[5], n[6]};
      return true;
    }
    return false;
  }
};

}  // namespace

bool parseFraming(const std::string& text, Framing& framing, std::string& error) {
  // The thing counter and camera flag last for one call, so each call clears things and cameras
  // again on its first such line.
  Parse parse{framing, {}, false};
  std::istringstream lines(text);
  std::string whole;
  for (int number = 1; std::getline(lines, whole); ++number) {
    std::istringstream line(whole);
    std::string keyword;
    // A line with no words, or whose first word starts with '#', is skipped.
    if (!(line >> keyword) || keyword[0] == '#') continue;
    if (!parse.statement(keyword, line)) {
      error = "line " + std::to_string(number) + " is not understood: " + whole;
      return false;
    }
  }
  return true;
}

bool framingText(const std::string& text, const std::string& paintingName, Framing& framing, std::string& error) {
  // Reset first, so nothing from a framing read before survives a failed or partial parse.
  framing = Framing{};
  if (text.empty()) {
    error = "the framing is empty, or could not be read";
    return false;
  }
  if (!parseFraming(text, framing, error)) return false;
  // Checked only after the whole parse, so a text with no place line fails here with an empty
  // name.
  if (framing.name != paintingName) {
    error = "it is the framing of '" + framing.name + "', not of '" + paintingName + "'";
    return false;
  }
  if (framing.traceFragment.empty()) {
    error = "it names no trace fragment";
    return false;
  }
  return true;
}

}  // namespace lum
