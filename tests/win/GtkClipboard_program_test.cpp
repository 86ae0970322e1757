// The clipboard for real: the text set through the program's clipboard is what a program asking the X display's
// CLIPBOARD selection receives (Xvfb, no clipboard keeper). Skipped without a display.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "os/GtkClipboard.h"
#include "os/GtkWindowSystem.h"

namespace lum::os {
namespace {

std::string pasted() {
  gchar* text = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
  std::string out = text != nullptr ? text : "(nothing)";
  g_free(text);
  return out;
}

TEST(GtkClipboard, TheTextSetIsWhatAPasteReceives) {
  if (std::getenv("DISPLAY") == nullptr || *std::getenv("DISPLAY") == '\0') GTEST_SKIP() << "no display";
  std::string why;
  const std::unique_ptr<WindowSystem> system = makeGtkWindowSystem(why);
  ASSERT_NE(system, nullptr) << why;
  const std::unique_ptr<Clipboard> clipboard = makeGtkClipboard();
  ASSERT_NE(clipboard, nullptr);
  // A text with a zero-free multi-line body, as a pot's text is, and a later one that replaces it whole.
  for (const std::string text : {"# A pot\no pot\nv 1.00 2.00 3.00\nf 1 2 3\n", "o pot\n"}) {
    ASSERT_TRUE(clipboard->setText(text));
    EXPECT_EQ(pasted(), text);
  }
}

}  // namespace
}  // namespace lum::os
