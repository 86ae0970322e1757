#pragma once
// Looking at and acting on X windows from the window tests, through the X tools and x11_poke.py.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "testing/ChildProcess.h"
#include "testing/TempFolder.h"

namespace lum::win {

using lum::testing::commandOutput;

// The X server's line for the window with that title: id, title, class and geometry.
inline std::string serverLine(const std::string& title) {
  const std::string tree = commandOutput("xwininfo -root -tree 2>/dev/null");
  const std::size_t at = tree.find("\"" + title + "\": (");
  if (at == std::string::npos) return {};
  const std::size_t start = tree.rfind('\n', at) + 1;
  return tree.substr(start, tree.find('\n', at) - start);
}

inline std::string serverWindowId(const std::string& title) {
  const std::string line = serverLine(title);
  const std::size_t at = line.find("0x");
  return at == std::string::npos ? std::string() : line.substr(at, line.find(' ', at) - at);
}

// The command that runs the helper acting on X windows as a user or window manager would (x11_poke.py, which
// the build keeps beside the test programs).
inline std::string pokeCommand() { return "python3 '" + lum::testing::buildFolder() + "/tests/x11_poke.py'"; }

inline bool poke(const std::string& arguments) { return std::system((pokeCommand() + " " + arguments).c_str()) == 0; }

// The screen's colour at a point, as "red green blue" from 0 to 255.
inline std::string screenPixel(int x, int y) {
  return commandOutput(pokeCommand() + " pixel " + std::to_string(x) + " " + std::to_string(y));
}

}  // namespace lum::win
