/*
 * Turns the reason a choice of pictures or videos showed nothing into the caption and text the
 * person reads. Pictures and videos each get their own words. A not-found choice names the menu
 * item that brought it, the picker or Resume, so the advice points at an item that is in the menu.
 * emptyChoiceKind picks the reason from three counts, and the two notice functions switch on its
 * answer.
 */
#include "win/ChoiceNotices.h"

namespace lum::win {

// Kinds 1 and 2 break out of the switch and may gain the HEIC note below. Not found returns from
// inside the switch, so it never carries the note, and none gives the empty notice that tellPerson
// shows as nothing.
ChoiceNotice picturesNotice(EmptyChoice kind, std::uint64_t heicCount, ChoiceWay way) {
  ChoiceNotice notice;
  switch (kind) {
    case EmptyChoice::nothingToShow:
      notice = {"No pictures to show",
                "What you chose holds no pictures Sonorelume can show. Only the pictures directly inside a folder "
                "are shown, not those in folders within it. Nothing has changed.\n\nTo fix it: Choose File > Use My "
                "Pictures\u2026 again, and pick the pictures themselves, or open the folder that holds them and click "
                "Use This Whole Folder."};
      break;
    case EmptyChoice::noneOpened:
      notice = {"No pictures could be opened",
                "None of the pictures you chose could be opened: they may be damaged, or of a kind this computer's "
                "picture loaders cannot open. Nothing has changed.\n\nTo fix it: Choose File > Use My Pictures\u2026 "
                "again and pick other pictures (JPEG and PNG pictures always open)."};
      break;
    case EmptyChoice::notFound:
      // The picked words send the person back to the picker only; the resumed words offer Resume
      // again as well as the picker.
      if (way == ChoiceWay::picked) {
        return {"Your pictures cannot be found",
                "The pictures you picked cannot be found: they may have been moved or deleted, or they are on a drive "
                "that is not connected. Nothing has changed.\n\nTo fix it: connect the drive they are on and choose "
                "File > Use My Pictures\u2026 again to pick them, or pick others."};
      }
      return {"Your pictures cannot be found",
              "The pictures you chose before cannot be found: they may have been moved or deleted, or they are on a "
              "drive that is not connected. Nothing has changed.\n\nTo fix it: connect the drive they are on and "
              "choose File > Resume My Pictures again, or choose File > Use My Pictures\u2026 to pick others."};
    case EmptyChoice::none: return {};
  }
  // Reached only by kinds 1 and 2. The note is appended after the fix paragraph, behind a blank
  // line.
  if (heicCount != 0) {
    notice.text += "\n\nPictures from an iPhone device (HEIC files) open only once a HEIF loader for the desktop's "
                   "pictures is installed on this computer (on Debian and Ubuntu, the heif-gdk-pixbuf package).";
  }
  return notice;
}

// No note is added by count here: the HEVC advice is part of the none-opened text itself.
ChoiceNotice videosNotice(EmptyChoice kind, ChoiceWay way) {
  switch (kind) {
    case EmptyChoice::nothingToShow:
      return {"No videos to show",
              "The folder you chose holds no videos Sonorelume can show. Only the videos directly inside a folder are "
              "shown, not those in folders within it. Nothing has changed.\n\nTo fix it: choose File > Use My "
              "Videos\u2026 again and choose the folder that holds the videos themselves."};
    case EmptyChoice::noneOpened:
      return {"No videos could be opened",
              "None of the videos in the folder you chose could be opened: they may be damaged, or made in a way this "
              "computer cannot play. Nothing has changed.\n\nTo fix it: videos from an iPhone device (HEVC) play only "
              "once this computer's FFmpeg libraries can decode HEVC; or choose File > Use My Videos\u2026 again and "
              "choose a folder of other videos (MP4 videos made with H.264 always play)."};
    case EmptyChoice::notFound:
      if (way == ChoiceWay::picked) {
        return {"Your videos cannot be found",
                "The folder of videos you chose cannot be found: it may have been moved or deleted, or it is on a "
                "drive that is not connected. Nothing has changed.\n\nTo fix it: connect the drive it is on and "
                "choose File > Use My Videos\u2026 again to choose it, or choose another folder."};
      }
      return {"Your videos cannot be found",
              "The folder of videos you chose before cannot be found: it may have been moved or deleted, or it is on "
              "a drive that is not connected. Nothing has changed.\n\nTo fix it: connect the drive it is on and "
              "choose File > Resume My Videos again, or choose File > Use My Videos\u2026 to choose another folder."};
    case EmptyChoice::none: break;
  }
  // Reached by none, which breaks out of the switch, and by any value outside the enum.
  return {};
}

// The order of the tests matters: any found file means the failure was in opening, whatever went
// missing. Otherwise, with 3 scanned and 3 missing the answer is not found, and with 3 scanned and
// 2 missing the one present entry held nothing of the kind. With 0 scanned, 0 >= 0 also gives not
// found.
EmptyChoice emptyChoiceKind(std::size_t found, std::uint64_t missing, std::size_t scanned) {
  if (found != 0) return EmptyChoice::noneOpened;
  return missing >= scanned ? EmptyChoice::notFound : EmptyChoice::nothingToShow;
}

}  // namespace lum::win
