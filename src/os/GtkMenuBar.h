#pragma once
// The menu bar over GTK 3. The window that shows it packs widget() above its picture.
#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include "os/GtkMenuItems.h"
#include "os/MenuBar.h"

namespace lum::os {

class GtkMenuBar final : public MenuBar {
 public:
  // Top-level menus with these captions (a "&" marks the key letter), filled by `filler` as each opens.
  GtkMenuBar(const std::vector<std::string>& titles, MenuFiller filler);
  ~GtkMenuBar() override;
  GtkMenuBar(const GtkMenuBar&) = delete;
  GtkMenuBar& operator=(const GtkMenuBar&) = delete;

  void setVisible(bool visible) override;
  std::vector<std::uint32_t> takeChosen() override;

  GtkWidget* widget() const { return bar_; }

 private:
  static void onShow(GtkWidget* menu, gpointer self);

  GtkWidget* bar_ = nullptr;
  std::vector<GtkWidget*> menus_;
  MenuFiller filler_;
  ChosenIds chosen_;
};

}  // namespace lum::os
