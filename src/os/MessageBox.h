#pragma once
// A modal message with the error icon and an OK button. With a display it is a toolkit dialog and the call
// returns when the person closes it; without one the caption and text go to standard error and the call
// returns at once, so that nothing ever waits for a click that cannot come.
#include <string>

namespace lum::os {

// Texts that are not valid UTF-8 are shown empty.
void showMessageBox(const std::string& caption, const std::string& text);

}  // namespace lum::os
