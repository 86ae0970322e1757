#pragma once
// Dialogs that ask or tell without holding up the caller: they are shown on the toolkit's loop, which the
// program's main loop pumps, so the picture keeps moving while the person reads. The answer comes through a
// callback on the main thread when the person chooses.
#include <functional>
#include <string>

namespace lum::os {

struct ChoiceTexts {
  std::string title;
  std::string instruction;  // the question, in bold
  std::string content;      // what the person should know before choosing
  std::string footer;       // a last line below the content; may be empty
  std::string yes;          // the first button, the default
  std::string no;           // the second button
};

// What a choice dialog answered.
enum class Choice { yes, no, notShown };

// Shows the choice; `answered` runs once: with `yes` or `no` when the person chose (closing the dialog or Escape
// is `no`), or with `notShown` at once when there is no display to show it on.
void askChoice(const ChoiceTexts& texts, std::function<void(Choice)> answered);

// Shows a warning with one OK button; without a display the text goes to standard error. Several may be open.
void showWarning(const std::string& caption, const std::string& text);

}  // namespace lum::os
