// The choice dialogs over GTK. A call from a worker thread hands its request to the toolkit's main context and
// waits on a promise; the dialog is shown without a nested loop, so the program's own loop keeps pumping and
// drawing, and the dialog's response signal answers the promise.
#include <gtk/gtk.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <future>
#include <string_view>

#include "os/ChoiceDialogs.h"
#include "os/GtkWindow.h"

namespace lum::os {
namespace {

constexpr gint kWholeFolderResponse = 1;

GtkWindow* parentOf(const NativeWindow* owner) {
  const auto* ours = dynamic_cast<const GtkNativeWindow*>(owner);
  GtkWidget* toplevel = ours != nullptr ? ours->toplevel() : nullptr;
  return toplevel != nullptr ? GTK_WINDOW(toplevel) : nullptr;
}

std::string validUtf8(const std::string& text) {
  return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr) ? text : std::string();
}

// "*.[jJ][pP][gG]" for ".jpg": the toolkit's patterns are case-sensitive, people's file names are not.
std::string caselessPattern(const std::string& extension) {
  std::string pattern = "*";
  for (const char c : extension) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalpha(byte) != 0) {
      pattern += '[';
      pattern += static_cast<char>(std::tolower(byte));
      pattern += static_cast<char>(std::toupper(byte));
      pattern += ']';
    } else if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\') {
      pattern += '\\';
      pattern += c;
    } else {
      pattern += c;
    }
  }
  return pattern;
}

bool isFolder(const std::string& path) { return !path.empty() && g_file_test(path.c_str(), G_FILE_TEST_IS_DIR); }

void startIn(GtkFileChooser* chooser, StartFolder start) {
  if (start == StartFolder::none) return;
  const gchar* folder =
      g_get_user_special_dir(start == StartFolder::pictures ? G_USER_DIRECTORY_PICTURES : G_USER_DIRECTORY_VIDEOS);
  if (folder != nullptr) gtk_file_chooser_set_current_folder(chooser, folder);
}

// A picker always opens on a folder: left to itself the toolkit opens on its list of recent files, where no
// folder is shown, a folder picker's accept button stays grey, and Use This Whole Folder finds no folder. The
// folder asked for comes first, then the person's folder of that kind, then the home folder.
void startPickerIn(GtkFileChooser* chooser, const std::string& path, StartFolder start) {
  if (isFolder(path)) {
    gtk_file_chooser_set_current_folder(chooser, path.c_str());
    return;
  }
  startIn(chooser, start);
  GFile* shown = gtk_file_chooser_get_current_folder_file(chooser);
  if (shown != nullptr) {
    g_object_unref(shown);
    return;
  }
  gtk_file_chooser_set_current_folder(chooser, g_get_home_dir());
}

// A comfortable size, made smaller where the work area of the monitor the dialog opens on is smaller; given once
// the dialog shows, as the chooser sizes itself when it is mapped (to the tallest shape of its wrapped hint,
// taller than many screens).
void fitToScreen(GtkWidget* dialog) {
  constexpr gint kWidth = 800;
  constexpr gint kHeight = 560;
  GdkDisplay* display = gtk_widget_get_display(dialog);
  GtkWindow* parent = gtk_window_get_transient_for(GTK_WINDOW(dialog));
  GdkWindow* near = parent != nullptr ? gtk_widget_get_window(GTK_WIDGET(parent)) : nullptr;
  GdkMonitor* monitor = near != nullptr ? gdk_display_get_monitor_at_window(display, near)
                                        : gdk_display_get_primary_monitor(display);
  if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
  gint width = kWidth;
  gint height = kHeight;
  if (monitor != nullptr) {
    GdkRectangle area{};
    gdk_monitor_get_workarea(monitor, &area);
    width = std::min(width, area.width * 9 / 10);
    height = std::min(height, area.height * 9 / 10);
  }
  gtk_window_resize(GTK_WINDOW(dialog), width, height);
}

void addHint(GtkFileChooser* chooser, const std::string& hint) {
  if (hint.empty()) return;
  GtkWidget* label = gtk_label_new(validUtf8(hint).c_str());
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_width_chars(GTK_LABEL(label), 40);  // wrapped to one word a line it would ask for a tall dialog
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  gtk_file_chooser_set_extra_widget(chooser, label);
}

// The file's path, or empty when it is not on the file system.
std::string pathOf(GFile* file) {
  if (file == nullptr) return {};
  gchar* path = g_file_get_path(file);
  std::string text = path != nullptr ? path : "";
  g_free(path);
  return text;
}

std::vector<std::string> pickedPaths(GtkFileChooser* chooser) {
  std::vector<std::string> paths;
  GSList* files = gtk_file_chooser_get_files(chooser);
  for (GSList* item = files; item != nullptr; item = item->next) {
    std::string path = pathOf(G_FILE(item->data));
    if (!path.empty()) paths.push_back(std::move(path));
  }
  g_slist_free_full(files, g_object_unref);
  return paths;
}

// The picker's location entry while it shows, typed into or not; made by the toolkit only once it is asked for.
void findLocationEntry(GtkWidget* widget, gpointer found) {
  auto* entry = static_cast<GtkWidget**>(found);
  if (*entry != nullptr) return;
  if (std::string_view(G_OBJECT_TYPE_NAME(widget)) == "GtkFileChooserEntry" && gtk_widget_get_mapped(widget)) {
    *entry = widget;
    return;
  }
  if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), findLocationEntry, found);
}

// A text of the location entry as a path: against the folder shown, or the home folder while the picker shows
// its recent files (where the toolkit answers nothing for a typed place); "~" is the home folder.
std::string resolvedPath(GtkWidget* dialog, std::string text) {
  if (text == "~" || text.starts_with("~/")) text = g_get_home_dir() + text.substr(1);
  GFile* base = gtk_file_chooser_get_current_folder_file(GTK_FILE_CHOOSER(dialog));
  if (base == nullptr) base = g_file_new_for_path(g_get_home_dir());
  GFile* file = g_file_resolve_relative_path(base, text.c_str());
  g_object_unref(base);
  std::string path = pathOf(file);
  if (file != nullptr) g_object_unref(file);
  return path;
}

// The location entry fills in the start that the names in the typed folder share, selected so that typing on
// replaces it: "~/Holiday/" shows as "~/Holiday/beach", at once or after a pause while the folder is read. What
// the person typed is kept on the entry after each key, without a filled-in end then selected, as the selection
// is gone once the entry loses the keyboard.
constexpr const char* kTyped = "lum-typed";

gboolean onLocationKeyDone(GtkWidget* entry, GdkEventKey*, gpointer) {
  const gchar* text = gtk_entry_get_text(GTK_ENTRY(entry));
  gint from = 0;
  gint to = 0;
  gint typedChars = -1;
  if (gtk_editable_get_selection_bounds(GTK_EDITABLE(entry), &from, &to) && to == g_utf8_strlen(text, -1)) {
    typedChars = from;
  }
  const gchar* typedEnd = typedChars < 0 ? text + std::strlen(text) : g_utf8_offset_to_pointer(text, typedChars);
  g_object_set_data_full(G_OBJECT(entry), kTyped, g_strndup(text, typedEnd - text), g_free);
  return FALSE;
}

// What is typed into the location entry, as a path; empty when nothing is typed. A filled-in end is only a
// suggestion, taken when what the person typed names nothing by itself ("~/Holi" filled in to "~/Holiday/").
std::string typedPath(GtkWidget* dialog) {
  GtkWidget* entry = nullptr;
  findLocationEntry(dialog, &entry);
  if (entry == nullptr) return {};
  const std::string text = gtk_entry_get_text(GTK_ENTRY(entry));
  if (text.empty()) return {};
  const auto* typed = static_cast<const gchar*>(g_object_get_data(G_OBJECT(entry), kTyped));
  if (typed != nullptr && *typed != '\0' && text != typed && text.starts_with(typed)) {
    std::string path = resolvedPath(dialog, typed);
    if (!path.empty() && g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) return path;
  }
  return resolvedPath(dialog, text);
}

// The folder typed, else the one folder selected, else the folder the picker shows; empty when none is on the
// file system.
std::string wholeFolder(GtkFileChooser* chooser) {
  if (std::string typed = typedPath(GTK_WIDGET(chooser)); isFolder(typed)) return typed;
  GSList* files = gtk_file_chooser_get_files(chooser);
  std::string folder;
  if (files != nullptr && files->next == nullptr &&
      g_file_query_file_type(G_FILE(files->data), G_FILE_QUERY_INFO_NONE, nullptr) == G_FILE_TYPE_DIRECTORY) {
    folder = pathOf(G_FILE(files->data));
  }
  g_slist_free_full(files, g_object_unref);
  if (!folder.empty()) return folder;
  GFile* shown = gtk_file_chooser_get_current_folder_file(chooser);
  folder = pathOf(shown);
  if (shown != nullptr) g_object_unref(shown);
  return folder;
}

// An information box with an OK button, modal over its parent.
GtkWidget* informationBox(GtkWindow* parent, const std::string& caption, const std::string& text) {
  GtkWidget* box = gtk_message_dialog_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_INFO, GTK_BUTTONS_OK,
                                          "%s", validUtf8(text).c_str());
  gtk_window_set_title(GTK_WINDOW(box), validUtf8(caption).c_str());
  gtk_window_set_modal(GTK_WINDOW(box), TRUE);
  return box;
}

template <typename Answer>
struct Request {
  explicit Request(Answer empty) : fallback(std::move(empty)) {}
  // A dialog closed without an answer (its window destroyed) still answers, so that no thread waits forever.
  ~Request() {
    if (!answered) promise.set_value(std::move(fallback));
  }
  void answer(Answer value) {
    if (answered) return;
    answered = true;
    promise.set_value(std::move(value));
  }
  std::promise<Answer> promise;
  Answer fallback;
  bool answered = false;
};

struct PictureRequest : Request<std::vector<std::string>> {
  explicit PictureRequest(PicturePickAsk asked) : Request({}), ask(std::move(asked)) {}
  PicturePickAsk ask;
};

struct FolderRequest : Request<FolderPick> {
  explicit FolderRequest(FolderPickAsk asked) : Request({}), ask(std::move(asked)) {}
  FolderPickAsk ask;
};

struct NoticeRequest : Request<bool> {
  NoticeRequest(const NativeWindow* owner, std::string caption, std::string text)
      : Request(true), owner(owner), caption(std::move(caption)), text(std::move(text)) {}
  const NativeWindow* owner;
  std::string caption;
  std::string text;
};

template <typename R>
void deleteRequest(gpointer data, GClosure*) {
  delete static_cast<R*>(data);
}

void onPictureResponse(GtkDialog* dialog, gint response, gpointer data) {
  auto* request = static_cast<PictureRequest*>(data);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  if (response == kWholeFolderResponse) {
    std::string folder = wholeFolder(chooser);
    if (folder.empty()) {
      GtkWidget* box = informationBox(GTK_WINDOW(dialog), request->ask.notFolderCaption, request->ask.notFolderText);
      g_signal_connect_swapped(box, "response", G_CALLBACK(gtk_widget_destroy), box);
      gtk_widget_show(box);
      return;  // the picker stays open
    }
    request->answer({std::move(folder)});
  } else if (response == GTK_RESPONSE_ACCEPT) {
    std::vector<std::string> picked = pickedPaths(chooser);
    if (std::string typed = typedPath(GTK_WIDGET(dialog)); picked.empty() && !typed.empty()) picked.push_back(typed);
    request->answer(std::move(picked));
  }
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

// Return on a folder typed into the location entry takes that folder whole, as its button does: left to
// itself the toolkit would only go into the folder.
gboolean onLocationKey(GtkWidget*, GdkEventKey* event, gpointer dialog) {
  if (event->keyval != GDK_KEY_Return && event->keyval != GDK_KEY_KP_Enter) return FALSE;
  if (!isFolder(typedPath(GTK_WIDGET(dialog)))) return FALSE;
  gtk_dialog_response(GTK_DIALOG(dialog), kWholeFolderResponse);
  return TRUE;
}

// Whether the location entry had the keyboard after the list of files last had it: what is typed there then
// stands for the person's choice, not what stays selected in the list.
constexpr const char* kTypedLast = "lum-typed-last";

bool typedLast(GtkWidget* dialog) { return g_object_get_data(G_OBJECT(dialog), kTypedLast) != nullptr; }

// "Use These Pictures" with a folder typed takes that folder whole, as Return does: left to itself the toolkit
// would only go into the folder. The handler runs before the dialog's own, which it then holds back.
void onAcceptClicked(GtkButton* button, gpointer dialog) {
  if (!typedLast(GTK_WIDGET(dialog)) || !isFolder(typedPath(GTK_WIDGET(dialog)))) return;
  g_signal_stop_emission_by_name(button, "clicked");
  gtk_dialog_response(GTK_DIALOG(dialog), kWholeFolderResponse);
}

// The location entry is made when it is first shown: it is watched from the moment it takes the keyboard.
void onFocusChange(GtkWindow* dialog, GtkWidget* focus, gpointer) {
  if (focus == nullptr) return;
  if (GTK_IS_TREE_VIEW(focus)) g_object_set_data(G_OBJECT(dialog), kTypedLast, nullptr);
  if (std::string_view(G_OBJECT_TYPE_NAME(focus)) != "GtkFileChooserEntry") return;
  g_object_set_data(G_OBJECT(dialog), kTypedLast, focus);
  if (g_object_get_data(G_OBJECT(focus), "lum-watched") != nullptr) return;
  g_object_set_data(G_OBJECT(focus), "lum-watched", focus);
  g_signal_connect(focus, "key-press-event", G_CALLBACK(onLocationKey), dialog);
  g_signal_connect(focus, "key-release-event", G_CALLBACK(onLocationKeyDone), nullptr);
}

// The accept button is the picker's own, so that its click is seen before the dialog answers it.
void addAcceptButton(GtkWidget* dialog, const std::string& label) {
  GtkWidget* button = gtk_button_new_with_mnemonic(validUtf8(label).c_str());
  g_signal_connect(button, "clicked", G_CALLBACK(onAcceptClicked), dialog);
  gtk_dialog_add_action_widget(GTK_DIALOG(dialog), button, GTK_RESPONSE_ACCEPT);
  gtk_widget_set_can_default(button, TRUE);
  gtk_widget_show(button);
}

gboolean openPicturePicker(gpointer data) {
  auto* request = static_cast<PictureRequest*>(data);
  const PicturePickAsk& ask = request->ask;
  GtkWidget* dialog = gtk_file_chooser_dialog_new(validUtf8(ask.title).c_str(), parentOf(ask.owner),
                                                  GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel", GTK_RESPONSE_CANCEL,
                                                  validUtf8(ask.folderLabel).c_str(), kWholeFolderResponse, nullptr);
  addAcceptButton(dialog, ask.acceptLabel);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_select_multiple(chooser, TRUE);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, validUtf8(ask.filterName).c_str());
  for (const std::string& extension : ask.extensions) gtk_file_filter_add_pattern(filter, caselessPattern(extension).c_str());
  gtk_file_chooser_add_filter(chooser, filter);
  startPickerIn(chooser, ask.startPath, ask.start);
  addHint(chooser, ask.hint);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  g_signal_connect_data(dialog, "response", G_CALLBACK(onPictureResponse), request, deleteRequest<PictureRequest>,
                        GConnectFlags{});
  g_signal_connect(dialog, "set-focus", G_CALLBACK(onFocusChange), nullptr);
  gtk_widget_show(dialog);
  fitToScreen(dialog);
  return G_SOURCE_REMOVE;
}

void onFolderResponse(GtkDialog* dialog, gint response, gpointer data) {
  auto* request = static_cast<FolderRequest*>(data);
  if (response == GTK_RESPONSE_ACCEPT) {
    std::string folder = wholeFolder(GTK_FILE_CHOOSER(dialog));
    if (folder.empty()) {
      request->answer({FolderPick::Outcome::notOnDisk, {}});
    } else {
      request->answer({FolderPick::Outcome::chosen, std::move(folder)});
    }
  }
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

gboolean openFolderPicker(gpointer data) {
  auto* request = static_cast<FolderRequest*>(data);
  const FolderPickAsk& ask = request->ask;
  GtkWidget* dialog = gtk_file_chooser_dialog_new(validUtf8(ask.title).c_str(), parentOf(ask.owner),
                                                  GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Cancel", GTK_RESPONSE_CANCEL,
                                                  validUtf8(ask.acceptLabel).c_str(), GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  startPickerIn(chooser, {}, ask.start);
  addHint(chooser, ask.hint);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  g_signal_connect_data(dialog, "response", G_CALLBACK(onFolderResponse), request, deleteRequest<FolderRequest>,
                        GConnectFlags{});
  gtk_widget_show(dialog);
  fitToScreen(dialog);
  return G_SOURCE_REMOVE;
}

void onNoticeResponse(GtkDialog* dialog, gint, gpointer) { gtk_widget_destroy(GTK_WIDGET(dialog)); }

gboolean openNotice(gpointer data) {
  auto* request = static_cast<NoticeRequest*>(data);
  GtkWidget* box = informationBox(parentOf(request->owner), request->caption, request->text);
  g_signal_connect_data(box, "response", G_CALLBACK(onNoticeResponse), request, deleteRequest<NoticeRequest>,
                        GConnectFlags{});
  gtk_widget_show(box);
  return G_SOURCE_REMOVE;
}

// Hands the request to the toolkit's thread and waits for its answer. An idle source is dispatched there even
// when the toolkit's loop is between passes, where an invoke would build the dialog on this thread.
template <typename R>
auto waitFor(R* request, GSourceFunc open) {
  auto answer = request->promise.get_future();
  g_idle_add(open, request);
  return answer.get();
}

class GtkChoiceDialogs final : public ChoiceDialogs {
 public:
  std::vector<std::string> pickPictures(const PicturePickAsk& ask) override {
    return waitFor(new PictureRequest(ask), openPicturePicker);
  }
  FolderPick pickFolder(const FolderPickAsk& ask) override { return waitFor(new FolderRequest(ask), openFolderPicker); }
  void showNotice(const NativeWindow* owner, const std::string& caption, const std::string& text) override {
    waitFor(new NoticeRequest(owner, caption, text), openNotice);
  }
};

}  // namespace

std::shared_ptr<ChoiceDialogs> makeGtkChoiceDialogs() {
  if (!gtk_init_check(nullptr, nullptr)) return nullptr;
  return std::make_shared<GtkChoiceDialogs>();
}

}  // namespace lum::os
