#pragma once
// X key symbols (the numbers of the X protocol's keysym table) turned into the program's key codes.

namespace lum::os {

// The key code (VirtualKeys.h) of an unshifted X key symbol; 0 for a key the program has no code for.
int virtualKeyFromKeysym(unsigned keysym);

}  // namespace lum::os
