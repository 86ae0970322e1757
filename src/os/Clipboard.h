#pragma once
// The desktop's clipboard: a text the program hands over there can be pasted into any other program.
// The program uses the GTK implementation (GtkClipboard.h); tests script their own.
#include <string>

namespace lum::os {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // Puts `text` on the clipboard in place of what it held; false, with one log line, when it cannot.
  virtual bool setText(const std::string& text) = 0;
};

}  // namespace lum::os
