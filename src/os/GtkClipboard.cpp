#include "os/GtkClipboard.h"

#include <gtk/gtk.h>

#include <climits>

#include "os/Log.h"

namespace lum::os {
namespace {

class GtkTextClipboard final : public Clipboard {
 public:
  explicit GtkTextClipboard(GtkClipboard* clipboard) : clipboard_(clipboard) {}

  bool setText(const std::string& text) override {
    if (text.size() > std::size_t(INT_MAX)) {
      logErr("clipboard: a text of %zu bytes is too long for the clipboard; nothing was copied\n", text.size());
      return false;
    }
    // The toolkit keeps its own copy and answers every program that asks for it while the window pumps.
    gtk_clipboard_set_text(clipboard_, text.data(), static_cast<gint>(text.size()));
    // A clipboard keeper takes a copy now, so that the text can still be pasted after the program ends; without
    // one this returns at once.
    gtk_clipboard_store(clipboard_);
    return true;
  }

 private:
  GtkClipboard* clipboard_;  // owned by the toolkit for the display's life
};

}  // namespace

std::unique_ptr<Clipboard> makeGtkClipboard() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return nullptr;
  return std::make_unique<GtkTextClipboard>(gtk_clipboard_get_for_display(display, GDK_SELECTION_CLIPBOARD));
}

}  // namespace lum::os
