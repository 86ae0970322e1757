#pragma once
// Where the operating system keeps things for this user and this program.
#include <string>

namespace lum::os {

// The user's local application data folder: $XDG_DATA_HOME, else $HOME/.local/share (made when missing);
// empty when neither can be had.
std::string localDataFolder();

// The full path of the running program's own file; empty when it cannot be had.
std::string executablePath();

// The folder of the running program's own file, ending with "/"; empty when it cannot be had.
std::string executableFolder();

}  // namespace lum::os
