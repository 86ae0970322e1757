/*
 * Turns the command line's words into LooksArguments. The first word picks the verb, readRest
 * sorts the rest into that verb's one option and its plain words, and the verb then decides what
 * the plain words mean.
 */
#include "LooksArguments.h"

namespace lum::looks {
namespace {

// Only a word starting with two dashes counts as an option; "-x" is a plain word.
bool isOption(const std::string& word) { return word.rfind("--", 0) == 0; }

// The words after the verb: the folders or places it takes, and its options with their values.
bool readRest(const std::vector<std::string>& words, LooksArguments& out, std::vector<std::string>& plain,
              std::string& problem) {
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::string& word = words[i];
    // Each option is known only to its own verb: --sheet given to check, or --references given to
    // compare, is refused as no option.
    const bool sheet = word == "--sheet" && out.verb == Verb::compare;
    const bool references = word == "--references" && out.verb == Verb::check;
    if (!sheet && !references) {
      if (isOption(word)) {
        problem = "there is no option " + word + " for " + words[0];
        return false;
      }
      plain.push_back(word);
      continue;
    }
    // The value is the next word, whatever it is, even one starting with "--", but it must not be
    // empty. An option given twice keeps its last value.
    if (i + 1 == words.size() || words[i + 1].empty()) {
      problem = word + " needs a value";
      return false;
    }
    (sheet ? out.sheet : out.references) = words[++i];
  }
  return true;
}

}  // namespace

std::optional<LooksArguments> readLooksArguments(const std::vector<std::string>& words, std::string& problem) {
  if (words.empty()) {
    problem = "a verb is needed: draw, compare or check";
    return std::nullopt;
  }
  LooksArguments out;
  const std::string& verb = words[0];
  if (verb == "draw") {
    out.verb = Verb::draw;
  } else if (verb == "compare") {
    out.verb = Verb::compare;
  } else if (verb == "check") {
    out.verb = Verb::check;
  } else {
    problem = "there is no verb '" + verb + "': draw, compare or check";
    return std::nullopt;
  }
  std::vector<std::string> plain;
  if (!readRest(words, out, plain, problem)) return std::nullopt;
  if (out.verb == Verb::compare) {
    if (plain.size() != 2) {
      problem = "compare takes two folders, OLD and NEW";
      return std::nullopt;
    }
    out.before = plain[0];
    out.after = plain[1];
  } else if (out.verb == Verb::draw) {
    if (plain.empty()) {
      problem = "draw takes the folder the looks go into";
      return std::nullopt;
    }
    out.folder = plain[0];
    // For example, "draw out a b" puts the looks into out and draws only a and b.
    out.slugs.assign(plain.begin() + 1, plain.end());
  } else {
    out.slugs = plain;
  }
  return out;
}

const char* looksUsage() {
  return "usage: lum-looks draw DIR [SLUG...]\n"
         "       lum-looks compare OLD NEW [--sheet FILE.png]\n"
         "       lum-looks check [--references DIR] [SLUG...]\n"
         "  draw     draws each place (every place and the lobby when none is named) at 320x180 into DIR/SLUG.png\n"
         "  compare  lists the places whose looks differ between two folders, largest change first; the sheet\n"
         "           shows old | new | difference for each\n"
         "  check    draws every place and compares it with the stored looks (tests/looks in the source tree):\n"
         "           exit status 1 when a place differs beyond the bound, has no stored look or cannot be drawn\n";
}

}  // namespace lum::looks
