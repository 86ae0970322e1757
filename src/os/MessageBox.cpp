#include "os/MessageBox.h"

#include <gtk/gtk.h>

#include "os/Log.h"

namespace lum::os {
namespace {

std::string validUtf8(const std::string& text) {
  return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr) ? text : std::string();
}

void showDialog(const std::string& caption, const std::string& text) {
  GtkWidget* dialog =
      gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), caption.c_str());
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  // Let the toolkit take the closed dialog off the screen before the caller goes on.
  while (gtk_events_pending()) gtk_main_iteration();
}

}  // namespace

void showMessageBox(const std::string& caption, const std::string& text) {
  const std::string shownCaption = validUtf8(caption);
  const std::string shownText = validUtf8(text);
  if (gtk_init_check(nullptr, nullptr)) {
    showDialog(shownCaption, shownText);
    return;
  }
  const bool endsLine = !shownText.empty() && shownText.back() == '\n';
  logErr("message: %s\n%s%s", shownCaption.c_str(), shownText.c_str(), endsLine ? "" : "\n");
}

}  // namespace lum::os
