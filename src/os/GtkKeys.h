#pragma once
// Key presses in the program's GTK windows, named as the program names keys, with a held key's auto-repeat told
// apart from a new press.
#include <gtk/gtk.h>

#include <set>

namespace lum::os {

struct PressedKey {
  int code = 0;  // VirtualKeys.h; 0 for a key the program has no code for
  bool repeat = false;  // the key was already down
  bool system = false;  // with Alt, or F10 or Alt itself
  bool control = false;
  bool shift = false;
};

class KeysDown {
 public:
  PressedKey press(const GdkEventKey& key);
  void release(const GdkEventKey& key) { down_.erase(key.hardware_keycode); }
  // Releases while another window has the keyboard never reach us.
  void forget() { down_.clear(); }

 private:
  std::set<guint16> down_;
};

}  // namespace lum::os
