#pragma once
// The dialogs through which the person chooses their own pictures and videos: a file picker with an extra
// button that takes the whole folder shown, a folder picker, and an information box. The words are the
// caller's. Every call comes from a worker thread and waits there until the person answers, while the dialog
// itself runs on the toolkit's thread, so the picture goes on being drawn meanwhile. Tests use a scripted
// implementation of the same interface.
#include <memory>
#include <string>
#include <vector>

namespace lum::os {

class NativeWindow;

// The person's folders a picker may open in first.
enum class StartFolder { none, pictures, videos };

struct PicturePickAsk {
  const NativeWindow* owner = nullptr;  // none: the dialog stands on its own
  std::string title;
  std::string acceptLabel;
  std::string hint;         // a line of help inside the dialog
  std::string folderLabel;  // the extra button that takes the whole folder
  std::string filterName;
  std::vector<std::string> extensions;  // ".jpg": the files the filter shows, in any letter case
  // The folder the picker opens in when it is one (the folder chosen last), else `start`, else the home folder.
  std::string startPath;
  StartFolder start = StartFolder::none;
  // Shown over the picker when the extra button finds no folder of the file system (recent files, a phone);
  // the picker stays open.
  std::string notFolderCaption;
  std::string notFolderText;
};

struct FolderPickAsk {
  const NativeWindow* owner = nullptr;
  std::string title;
  std::string acceptLabel;
  std::string hint;
  StartFolder start = StartFolder::none;
};

struct FolderPick {
  enum class Outcome { cancelled, chosen, notOnDisk } outcome = Outcome::cancelled;
  std::string folder;  // when chosen
};

class ChoiceDialogs {
 public:
  virtual ~ChoiceDialogs() = default;
  // The picked files in the picker's order, or the one folder its extra button took; empty when cancelled.
  // Items that are not on the file system are left out.
  virtual std::vector<std::string> pickPictures(const PicturePickAsk& ask) = 0;
  virtual FolderPick pickFolder(const FolderPickAsk& ask) = 0;
  // Returns when the person has closed it.
  virtual void showNotice(const NativeWindow* owner, const std::string& caption, const std::string& text) = 0;
};

// The toolkit's dialogs; none without a display. Its calls must not come from the toolkit's own thread.
std::shared_ptr<ChoiceDialogs> makeGtkChoiceDialogs();

}  // namespace lum::os
