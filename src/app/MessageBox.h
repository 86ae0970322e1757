#pragma once
// A message box from UTF-8 caption and text, with the error icon and an OK button, modal on the main thread:
// it waits until the person closes it. Without a display the words go to the log and it returns at once.
#include <string_view>

namespace lum::win {

// A caption or text that is too long or not UTF-8 is shown empty.
void messageBox(std::string_view caption, std::string_view text);

}  // namespace lum::win
