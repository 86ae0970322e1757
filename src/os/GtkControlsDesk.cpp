/*
 * Gives the controls window its desktop: monitors and DPI, the window frame's size, new windows,
 * fonts, the desktop theme, wheel lines and a clock. Each window made here holds a reference to
 * shared_. Windows write the frame the window manager last published into it, and frameInsets
 * reads it back from there. So the desk must outlive every window it makes.
 */
#include "os/GtkControlsDesk.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <string_view>

#include "os/ControlsCairo.h"
#include "os/GtkControlsSurface.h"
#include "os/GtkWindowSystem.h"

namespace lum::os {
namespace {

// Lines a wheel notch scrolls: the desktop offers no setting for it, so the usual three.
constexpr int linesPerNotch = 3;

// A null name becomes an empty string. Only ASCII letters are lowered, which is enough for prefix
// and suffix tests on theme names.
std::string lowered(const char* text) {
  std::string out = text != nullptr ? text : "";
  for (char& c : out) c = static_cast<char>(g_ascii_tolower(c));
  return out;
}

std::uint32_t rgb(const GdkRGBA& colour) {
  const auto channel = [](double value) {
    // Each channel is clamped to 0..1 and rounded, so red 1.0 gives 255 and 0.5 gives 128.
    return static_cast<std::uint32_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255));
  };
  // Packs red, green and blue into bits 16-23, 8-15 and 0-7, leaving the top byte zero.
  return channel(colour.red) << 16 | channel(colour.green) << 8 | channel(colour.blue);
}

// The theme's named colours that stand for the desktop's own, with the usual ones where a theme lacks them.
std::array<std::uint32_t, systemColourCount> themeColours() {
  struct Named {
    const char* name;
    std::uint32_t fallback;
  };
  // Entry i fills slot i of the result, so this order is the order of the returned colours.
  constexpr std::array<Named, systemColourCount> names{{{"theme_base_color", 0xFFFFFF},
                                                        {"theme_text_color", 0x000000},
                                                        {"insensitive_fg_color", 0x808080},
                                                        {"theme_bg_color", 0xF0F0F0},
                                                        {"theme_selected_bg_color", 0x0078D7},
                                                        {"theme_selected_fg_color", 0xFFFFFF},
                                                        {"theme_fg_color", 0x000000}}};
  // A style context for a plain window on the default screen resolves the theme's named colours
  // without any widget existing.
  GtkStyleContext* style = gtk_style_context_new();
  GtkWidgetPath* path = gtk_widget_path_new();
  gtk_widget_path_append_type(path, GTK_TYPE_WINDOW);
  gtk_style_context_set_path(style, path);
  gtk_style_context_set_screen(style, gdk_screen_get_default());
  std::array<std::uint32_t, systemColourCount> colours{};
  for (std::size_t i = 0; i < names.size(); ++i) {
    GdkRGBA colour{};
    // A name the theme does not define falls back to its usual colour.
    colours[i] = gtk_style_context_lookup_color(style, names[i].name, &colour) ? rgb(colour) : names[i].fallback;
  }
  gtk_widget_path_unref(path);
  g_object_unref(style);
  return colours;
}

class GtkControlsDesk final : public ControlsDesk {
 public:
  explicit GtkControlsDesk(std::unique_ptr<WindowSystem> system) : system_(std::move(system)) {}

  std::vector<MonitorDescription> monitors() const override { return system_->monitors(); }

  std::uint32_t monitorDpi(std::size_t index) const override {
    // The monitor list is fetched again on each call, so an index past its end returns 0.
    const std::vector<MonitorDescription> list = system_->monitors();
    if (index >= list.size()) return 0;
    gint xftDpi = -1;
    g_object_get(gtk_settings_get_default(), "gtk-xft-dpi", &xftDpi, nullptr);
    // The setting is in 1024ths of a DPI, and -1 or 0 means unset. Example: 98304 gives 96, and a
    // monitor at scale 2 then reports 192.
    const double textDpi = xftDpi > 0 ? xftDpi / 1024.0 : 96.0;
    return static_cast<std::uint32_t>(std::lround(list[index].scale * textDpi));
  }

  FrameInsets frameInsets() const override { return shared_.decoration; }

  std::unique_ptr<ControlsSurface> makeWindow(const std::string& title, const std::string& className,
                                              const ScreenRect& frame) override {
    return std::make_unique<GtkControlsSurface>(shared_, title, className, frame);
  }

  std::unique_ptr<ControlsFonts> makeFonts(const std::vector<FontRequest>& fonts) override {
    return makePangoControlsFonts(fonts);
  }

  // Dark when the desktop asks programs for their dark look or its theme is a dark one; high contrast when
  // the theme is one of the desktop's high-contrast themes.
  DesktopTheme theme() const override {
    gchar* name = nullptr;
    gboolean preferDark = FALSE;
    g_object_get(gtk_settings_get_default(), "gtk-theme-name", &name, "gtk-application-prefer-dark-theme",
                 &preferDark, nullptr);
    const std::string theme = lowered(name);
    g_free(name);
    DesktopTheme look;
    // Lowered first, so "Adwaita-Dark" ends with "dark". Either signal alone is enough.
    look.dark = preferDark || theme.ends_with("dark");
    look.highContrast = theme.starts_with("highcontrast");
    // Colours are filled only for high contrast; otherwise they keep their defaults.
    if (look.highContrast) look.colours = themeColours();
    return look;
  }

  int wheelScrollLines() const override { return linesPerNotch; }

  double nowSeconds() const override {
    // Seconds since the steady clock's own epoch, so only differences between two calls mean
    // anything.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }

 private:
  std::unique_ptr<WindowSystem> system_;
  GtkControlsShared shared_;
};

}  // namespace

std::unique_ptr<ControlsFonts> makePangoControlsFonts(const std::vector<FontRequest>& fonts) {
  return PangoControlsFonts::make(fonts);
}

std::unique_ptr<ControlsDesk> makeGtkControlsDesk(std::string& why) {
  std::unique_ptr<WindowSystem> system = makeGtkWindowSystem(why);
  // When the window system cannot be made, null is passed on with why as that call left it.
  if (system == nullptr) return nullptr;
  return std::make_unique<GtkControlsDesk>(std::move(system));
}

}  // namespace lum::os
