#include "os/GtkKeys.h"

#include "os/VirtualKeys.h"
#include "os/X11Keys.h"

namespace lum::os {

PressedKey KeysDown::press(const GdkEventKey& key) {
  PressedKey press;
  press.repeat = !down_.insert(key.hardware_keycode).second;
  // The key as printed on its cap: Shift does not change it, Num Lock does (keypad digits).
  guint keysym = 0;
  const auto numLock = static_cast<GdkModifierType>(key.state & GDK_MOD2_MASK);
  gdk_keymap_translate_keyboard_state(gdk_keymap_get_for_display(gdk_window_get_display(key.window)),
                                      key.hardware_keycode, numLock, key.group, &keysym, nullptr, nullptr,
                                      nullptr);
  press.code = virtualKeyFromKeysym(keysym != 0 ? keysym : key.keyval);
  press.system = (key.state & GDK_MOD1_MASK) != 0 || press.code == vk::f10 || press.code == vk::alt;
  press.control = (key.state & GDK_CONTROL_MASK) != 0 || press.code == vk::control;
  press.shift = (key.state & GDK_SHIFT_MASK) != 0;
  return press;
}

}  // namespace lum::os
