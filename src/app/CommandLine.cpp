/*
 * Reads the arguments after the program's name, then either prints the usage or refuses an unknown
 * argument and gives the exit code. Nothing is answered when the program is to run on.
 */
#include "app/CommandLine.h"

#include <string_view>

namespace lum::win {
namespace {

constexpr int usageExit = 0;
constexpr int unknownExit = 2;

// A refused argument is echoed to the terminal: no byte of it may steer the terminal.
std::string printable(std::string_view text) {
  // The caller's argument is left untouched; only the string returned for echoing is changed.
  std::string shown(text);
  for (char& c : shown) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes 0x00 to 0x1F and DEL become '?', so "a\x1b[2J" shows as "a?[2J". Bytes above 0x7F,
    // such as UTF-8, pass through unchanged.
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
  return shown;
}

}  // namespace

// Lines wrap before 80 columns, and continuations are indented under the descriptions.
std::string usageText() {
  return "usage: sonorelume [--help]\n"
         "Listens to whatever this computer plays and draws one animated place at a\n"
         "time to the music. Its menus (the menu bar, a right click, the tray icon)\n"
         "choose the places, cycling, full screen and the live wallpaper.\n"
         "\n"
         "  -h, --help               prints this and ends\n"
         "\n"
         "Environment variables it reads:\n"
         "  LUM_WINDOWS_LOG=FILE     the log goes to FILE, not to log.txt in the data\n"
         "                           folder\n"
         "  LUM_VERBOSE=1            verbose lines in the log (0 leaves them out)\n"
         "  LUM_ANY_GRAPHICS=1       starts on the best graphics found, whatever they\n"
         "                           fall short of\n"
         "  LUM_FIXED_SEEDS=1        every random choice the same from run to run\n"
         "  LUM_LAUNCH_SEED=N        the seed in every random choice (1 when not set;\n"
         "                           \"random\" for a fresh one)\n"
         "  LUM_FIXED_CLOCK=SECONDS  the clock stands at SECONDS after 1970 (UTC), so\n"
         "                           a place showing the time shows the same time\n"
         "  LUM_VALIDATION=1         the Vulkan validation layer checks every call\n"
         "  LUM_RIGHTSIZE=off        each place draws at its own size, not the size\n"
         "                           measured for this computer (again: measured anew)\n"
         "  LUM_RIGHTSIZE_STORE=FILE what this computer draws is kept in FILE, not in\n"
         "                           rightsize.tsv in the data folder\n"
         "  LUM_RAYS_KEPT_FOLDER=FOLDER, LUM_PAINTING_KEPT_FOLDER=FOLDER\n"
         "                           where traced places and paintings keep what they\n"
         "                           traced\n"
         "  XDG_DATA_HOME            the data folder is $XDG_DATA_HOME/Sonorelume\n"
         "                           (by default ~/.local/share/Sonorelume)\n"
         "  DISPLAY                  the X display the window opens on\n"
         "Further LUM_ variables, each named after one place or part, tune it or log\n"
         "it: LUM_XYLOPHONE_LOG=FILE writes the xylophone's table of frames,\n"
         "LUM_PAINTING_TRACED_WIDTH=320 traces the paintings small.\n";
}

// Every argument is scanned, even after the first unknown one, so a later --help still sets usage.
CommandLineAsk readCommandLine(std::span<const char* const> arguments) {
  CommandLineAsk ask;
  for (const char* argument : arguments) {
    // A null argument reads as empty, and an empty argument is then refused as unknown, shown as
    // ''.
    const std::string_view text = argument != nullptr ? argument : "";
    if (text == "--help" || text == "-h") {
      ask.usage = true;
    } else if (!ask.unknown) {
      ask.unknown = printable(text);
    }
  }
  return ask;
}

std::optional<int> answerCommandLine(std::span<const char* const> arguments, std::FILE* out, std::FILE* errors) {
  const CommandLineAsk ask = readCommandLine(arguments);
  // An unknown argument wins over --help: "--help -x" prints the refusal and exits with 2, without
  // the usage.
  if (ask.unknown) {
    std::fprintf(errors, "sonorelume: unknown option '%s' (sonorelume --help lists the options)\n",
                 ask.unknown->c_str());
    return unknownExit;
  }
  // With no arguments at all, usage stays false and the caller gets nothing, so the program runs.
  if (!ask.usage) return std::nullopt;
  std::fputs(usageText().c_str(), out);
  return usageExit;
}

}  // namespace lum::win
