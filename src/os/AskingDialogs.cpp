/*
 * Shows the toolkit's message dialogs without waiting for the person: each function builds a
 * dialog, connects a response handler and returns as soon as the dialog is shown. For askChoice,
 * the caller's callback is moved to the heap and its pointer travels as the signal's data;
 * onChoice takes that pointer back, destroys the dialog and then answers. Every text passes
 * through validUtf8 before the toolkit sees it. When gtk_init_check finds no display, askChoice
 * answers notShown at once and showWarning writes the texts to the log instead.
 */
#include "os/AskingDialogs.h"

#include <gtk/gtk.h>

#include <memory>

#include "os/Log.h"

namespace lum::os {
namespace {

// Positive ids kept apart from the toolkit's negative built-in responses, so closing the window or
// pressing Escape, which report a built-in response, map to Choice::no in onChoice.
constexpr int yesResponse = 1001;
constexpr int noResponse = 1002;

// The toolkit expects UTF-8 in labels and messages, so text that fails validation is shown as an
// empty string.
std::string validUtf8(const std::string& text) {
  return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr) ? text : std::string();
}

void onChoice(GtkDialog* dialog, gint response, gpointer data) {
  // Owning the heap function here frees it after this call; because the dialog is destroyed next,
  // the response cannot arrive a second time.
  std::unique_ptr<std::function<void(Choice)>> answered(static_cast<std::function<void(Choice)>*>(data));
  gtk_widget_destroy(GTK_WIDGET(dialog));
  (*answered)(response == yesResponse ? Choice::yes : Choice::no);
}

void onWarningClosed(GtkDialog* dialog, gint, gpointer) { gtk_widget_destroy(GTK_WIDGET(dialog)); }

}  // namespace

void askChoice(const ChoiceTexts& texts, std::function<void(Choice)> answered) {
  if (!gtk_init_check(nullptr, nullptr)) {
    answered(Choice::notShown);
    return;
  }
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_QUESTION,
                                             GTK_BUTTONS_NONE, "%s", validUtf8(texts.instruction).c_str());
  std::string details = validUtf8(texts.content);
  // The footer goes after a blank line only when it is not empty, so an empty footer leaves no
  // trailing gap.
  if (const std::string footer = validUtf8(texts.footer); !footer.empty()) details += "\n\n" + footer;
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", details.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), validUtf8(texts.title).c_str());
  gtk_dialog_add_button(GTK_DIALOG(dialog), validUtf8(texts.no).c_str(), noResponse);
  gtk_dialog_add_button(GTK_DIALOG(dialog), validUtf8(texts.yes).c_str(), yesResponse);
  // Makes Enter pick the yes button.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), yesResponse);
  // The signal can carry only a raw pointer, so the callback moves to the heap; onChoice deletes
  // it.
  auto* callback = new std::function<void(Choice)>(std::move(answered));
  g_signal_connect(dialog, "response", G_CALLBACK(onChoice), callback);
  gtk_widget_show_all(dialog);
}

void showWarning(const std::string& caption, const std::string& text) {
  if (!gtk_init_check(nullptr, nullptr)) {
    logErr("message: %s\n%s\n", validUtf8(caption).c_str(), validUtf8(text).c_str());
    return;
  }
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_WARNING,
                                             GTK_BUTTONS_OK, "%s", validUtf8(text).c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), validUtf8(caption).c_str());
  // The handler only destroys its own dialog and reports nothing back, so each warning closes
  // independently of the others.
  g_signal_connect(dialog, "response", G_CALLBACK(onWarningClosed), nullptr);
  gtk_widget_show_all(dialog);
}

}  // namespace lum::os
