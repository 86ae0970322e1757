#include "os/MessageBox.h"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include "os/Log.h"
#include "os/QuitSignals.h"

namespace lum::os {
namespace {

std::string validUtf8(const std::string& text) {
  return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr) ? text : std::string();
}

// A quit signal closes the box as its button would: the session ending must not wait on a click.
struct QuitWatch {
  GtkWidget* dialog = nullptr;
  guint source = 0;
};

gboolean closeOnQuit(gint, GIOCondition, gpointer data) {
  auto* watch = static_cast<QuitWatch*>(data);
  watch->source = 0;
  gtk_dialog_response(GTK_DIALOG(watch->dialog), GTK_RESPONSE_CLOSE);
  return G_SOURCE_REMOVE;
}

void showDialog(const std::string& caption, const std::string& text) {
  GtkWidget* dialog =
      gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), caption.c_str());
  QuitWatch watch{dialog, 0};
  if (quitSignalDescriptor() >= 0) watch.source = g_unix_fd_add(quitSignalDescriptor(), G_IO_IN, closeOnQuit, &watch);
  gtk_dialog_run(GTK_DIALOG(dialog));
  if (watch.source != 0) g_source_remove(watch.source);
  gtk_widget_destroy(dialog);
  // Let the toolkit take the closed dialog off the screen before the caller goes on.
  while (gtk_events_pending()) gtk_main_iteration();
}

}  // namespace

void showMessageBox(const std::string& caption, const std::string& text) {
  const std::string shownCaption = validUtf8(caption);
  const std::string shownText = validUtf8(text);
  // Once the session is ending no box is put up to wait on a click: the text goes to the log instead.
  if (!quitRequested() && gtk_init_check(nullptr, nullptr)) {
    showDialog(shownCaption, shownText);
    return;
  }
  const bool endsLine = !shownText.empty() && shownText.back() == '\n';
  logErr("message: %s\n%s%s", shownCaption.c_str(), shownText.c_str(), endsLine ? "" : "\n");
}

}  // namespace lum::os
