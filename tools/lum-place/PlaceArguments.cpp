/*
 * Reads lum-place's command line into Arguments and names the PNG files its grabs go to.
 * readArguments walks the words once and stops at the first problem. Valued options go through
 * readOption, whose numbers all pass wholeIn's range checks, either directly or through the size,
 * command and resize parsers. After the walk, framesFit checks the result against the frame count,
 * and the commands and resizes are sorted by frame. grabPath does no parsing and reads only
 * pngPath and every.
 */
#include "PlaceArguments.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace lum::place {
namespace {

constexpr std::uint64_t kMostFrames = 1000000;
constexpr std::uint32_t kLargestSide = 16384;

// Sets the problem and returns false, so a failing check can be a single return statement.
bool fail(std::string& problem, std::string what) {
  problem = std::move(what);
  return false;
}

// The whole text as a whole number from low to high.
std::optional<long long> wholeIn(const std::string& text, long long low, long long high) {
  // Whitespace is refused up front because strtoll skips leading spaces itself; an empty text
  // would convert nothing and read as 0.
  if (text.empty() || text.find_first_of(" \t\n") != std::string::npos) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  // errno is cleared first so that an out-of-range text, which strtoll clamps and reports as
  // ERANGE, is refused rather than taken as the clamped value; "0x10" stops at 'x' and fails.
  if (*end != '\0' || errno != 0 || value < low || value > high) return std::nullopt;
  return value;
}

// "WxH" with both sides from 1 to the largest side.
std::optional<PixelSize> sizeOf(const std::string& text) {
  // The first 'x' splits the text, so "640x360x2" leaves "360x2" as the height and fails.
  const std::size_t x = text.find('x');
  if (x == std::string::npos) return std::nullopt;
  const auto width = wholeIn(text.substr(0, x), 1, kLargestSide);
  const auto height = wholeIn(text.substr(x + 1), 1, kLargestSide);
  if (!width || !height) return std::nullopt;
  return PixelSize{static_cast<std::uint32_t>(*width), static_cast<std::uint32_t>(*height)};
}

std::optional<FrameCommand> commandOf(const std::string& text) {
  const std::size_t first = text.find(':');
  // With no first colon the second search is skipped, so a missing first colon and a missing
  // second colon both give nothing.
  const std::size_t second = first == std::string::npos ? first : text.find(':', first + 1);
  if (second == std::string::npos) return std::nullopt;
  const auto frame = wholeIn(text.substr(0, first), 1, kMostFrames);
  const auto code = wholeIn(text.substr(first + 1, second - first - 1), 0, 255);
  // Example: "10:3:-7" gives frame 10, code 3, argument -7.
  const auto argument = wholeIn(text.substr(second + 1), INT32_MIN, INT32_MAX);
  if (!frame || !code || !argument) return std::nullopt;
  return FrameCommand{static_cast<std::uint64_t>(*frame), static_cast<std::uint8_t>(*code),
                      static_cast<std::int32_t>(*argument)};
}

std::optional<FrameResize> resizeOf(const std::string& text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos) return std::nullopt;
  const auto frame = wholeIn(text.substr(0, colon), 1, kMostFrames);
  const auto size = sizeOf(text.substr(colon + 1));
  if (!frame || !size) return std::nullopt;
  return FrameResize{static_cast<std::uint64_t>(*frame), *size};
}

// Reads one option's value into `out`; false with `problem` set.
bool readOption(const std::string& option, const std::string& value, Arguments& out, std::string& problem) {
  if (option == "--size") {
    const auto size = sizeOf(value);
    if (!size) return fail(problem, "--size takes WxH, each side a whole number from 1 to 16384, not '" + value + "'");
    out.size = *size;
  } else if (option == "--frames") {
    const auto frames = wholeIn(value, 1, kMostFrames);
    if (!frames) return fail(problem, "--frames takes a whole number from 1 to 1000000, not '" + value + "'");
    out.frames = static_cast<std::uint64_t>(*frames);
  } else if (option == "--sound") {
    if (value.empty()) return fail(problem, "--sound takes a WAVE file");
    out.soundPath = value;
  } else if (option == "--png") {
    if (value.empty()) return fail(problem, "--png takes a file name");
    out.pngPath = value;
  } else if (option == "--every") {
    const auto every = wholeIn(value, 1, kMostFrames);
    if (!every) return fail(problem, "--every takes a whole number of frames from 1 to 1000000, not '" + value + "'");
    out.every = static_cast<std::uint64_t>(*every);
  } else if (option == "--pictures" || option == "--videos") {
    if (value.empty()) return fail(problem, option + " takes a path");
    (option == "--pictures" ? out.picturesPath : out.videosPath) = value;
  } else if (option == "--command") {
    const auto command = commandOf(value);
    if (!command) {
      return fail(problem, "--command takes FRAME:CODE:ARG (FRAME from 1, CODE 0 to 255, ARG a 32-bit whole number), "
                           "not '" + value + "'");
    }
    out.commands.push_back(*command);
  } else {
    const auto resize = resizeOf(value);
    if (!resize) return fail(problem, "--resize takes FRAME:WxH, not '" + value + "'");
    out.resizes.push_back(*resize);
  }
  return true;
}

bool takesValue(const std::string& option) {
  return option == "--size" || option == "--frames" || option == "--sound" || option == "--png" ||
         option == "--every" || option == "--command" || option == "--resize" || option == "--pictures" ||
         option == "--videos";
}

// Frames named beyond the last frame would silently never happen.
bool framesFit(const Arguments& arguments, std::string& problem) {
  // Each failing check overwrites problem, so only the last offending command or resize is named,
  // and the later checks replace that too.
  for (const FrameCommand& command : arguments.commands) {
    if (command.frame > arguments.frames) problem = "--command names frame " + std::to_string(command.frame);
  }
  for (const FrameResize& resize : arguments.resizes) {
    if (resize.frame > arguments.frames) problem = "--resize names frame " + std::to_string(resize.frame);
  }
  if (!problem.empty()) problem += ", after the last of " + std::to_string(arguments.frames) + " frames";
  if (arguments.every != 0 && arguments.pngPath.empty()) problem = "--every needs --png";
  // Example: --frames 120 with --every 200 gives "--every 200 grabs nothing in 120 frames".
  if (arguments.every > arguments.frames) {
    problem = "--every " + std::to_string(arguments.every) + " grabs nothing in " + std::to_string(arguments.frames) +
              " frames";
  }
  return problem.empty();
}

}  // namespace

std::optional<Arguments> readArguments(const std::vector<std::string>& words, std::string& problem) {
  Arguments out;
  int sounds = 0;  // --sound and --silence together
  for (std::size_t i = 0; i < words.size() && problem.empty(); ++i) {
    const std::string& word = words[i];
    // The count is taken before the branches, so a second --sound or --silence is caught before
    // its value is read.
    if (word == "--silence" || word == "--sound") ++sounds;
    if (sounds > 1) {
      problem = "--sound FILE.wav or --silence, once";
    } else if (word == "--silence") {
      continue;  // no sound file means silence
    } else if (takesValue(word)) {
      if (i + 1 == words.size()) problem = word + " needs a value";
      // ++i consumes the value word whatever it looks like, so "--png --frames" takes "--frames"
      // as the file name. readOption's result is not needed, because the problem text it sets ends
      // the loop.
      if (problem.empty()) readOption(word, words[++i], out, problem);
    } else if (word.rfind("--", 0) == 0) {
      problem = "there is no option " + word;
    } else if (out.slug.empty()) {
      out.slug = word;
    } else {
      problem = "one place at a time: '" + out.slug + "' and '" + word + "' were given";
    }
  }
  if (problem.empty() && out.slug.empty()) problem = "the place's name (its slug) is needed";
  // framesFit runs only when the walk found no problem, since it appends to the problem text.
  if (!problem.empty() || !framesFit(out, problem)) return std::nullopt;
  const auto byFrame = [](const auto& a, const auto& b) { return a.frame < b.frame; };
  // stable_sort keeps commands or resizes named for the same frame in the order given.
  std::stable_sort(out.commands.begin(), out.commands.end(), byFrame);
  std::stable_sort(out.resizes.begin(), out.resizes.end(), byFrame);
  return out;
}

const char* usageText() {
  return "usage: lum-place SLUG [--size WxH] [--frames N] [--sound FILE.wav | --silence] [--png PATH] [--every K]\n"
         "                 [--command FRAME:CODE:ARG]... [--resize FRAME:WxH]... [--pictures PATH] [--videos FOLDER]\n";
}

std::string grabPath(const Arguments& arguments, std::uint64_t frame) {
  const std::string& path = arguments.pngPath;
  if (arguments.every == 0) return path;
  char number[32];
  // %04 pads to four digits and keeps any more: frame 7 gives "-0007", frame 12345 gives "-12345".
  std::snprintf(number, sizeof number, "-%04" PRIu64, frame);
  const std::string ending = ".png";
  const std::size_t slash = path.find_last_of('/');
  // ".png" counts as the ending only with a name before it in the last path part: "out/shot.png"
  // becomes "out/shot-0007.png", while "out/.png" and "shot" just get "-0007" appended.
  const bool hasEnding = path.size() > ending.size() && path.compare(path.size() - ending.size(), ending.size(), ending) == 0 &&
                         (slash == std::string::npos || slash + 1 < path.size() - ending.size());
  if (!hasEnding) return path + number;
  return path.substr(0, path.size() - ending.size()) + number + ending;
}

}  // namespace lum::place
