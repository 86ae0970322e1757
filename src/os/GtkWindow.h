#pragma once
// One top-level GTK window holding the picture area, a native X child window that Vulkan draws into. The
// toolkit's handlers only record what happened as events; the application takes them with takeEvents().
#include <gtk/gtk.h>

#include <vector>

#include "os/GtkKeys.h"
#include "os/LateFrame.h"
#include "os/NativeWindow.h"

namespace lum::os {

// What every window of the system shares: the decoration the window manager put round the last window seen,
// and whether the window manager was already asked for one (it is asked once, as its answer takes a wait).
struct GtkSharedState {
  FrameInsets decoration;
  bool frameAsked = false;
};

// The height in device pixels of a menu bar in the toolkit's look, measured without showing one.
std::int32_t menuBarHeight(int scale);

// Names the window's X class, by which window managers and tools tell the program's windows apart.
void setClassHint(GdkWindow* window, const std::string& className);

class GtkNativeWindow final : public NativeWindow {
 public:
  GtkNativeWindow(GtkSharedState& shared, const std::string& title, const std::string& className);
  ~GtkNativeWindow() override;
  GtkNativeWindow(const GtkNativeWindow&) = delete;
  GtkNativeWindow& operator=(const GtkNativeWindow&) = delete;

  bool exists() const override { return toplevel_ != nullptr; }
  void show() override;
  void hide() override;
  void setTitle(const std::string& utf8) override;
  void setIcon(const PremultipliedPicture& picture) override;
  ScreenRect frameRect() const override;
  ScreenRect clientRect() const override;
  void place(const ScreenRect& rect) override;
  std::int32_t clientWidth() const override { return clientWidth_; }
  std::int32_t clientHeight() const override { return clientHeight_; }
  bool minimised() const override;
  bool maximised() const override;
  void restore() override;
  void setFullscreen(bool on, int monitor, bool allMonitors) override;
  void setMinimumClientSize(std::int32_t width, std::int32_t height) override;
  void setPointerHidden(bool hidden) override;
  bool pointerOverPicture() const override { return pointerInside_; }
  bool focused() const override { return focused_; }
  int scale() const override;
  std::vector<NativeEvent> takeEvents() override;
  VkSurfaceKHR makeVulkanSurface(VkInstance instance, std::string& why) override;
  std::vector<std::string> vulkanExtensions() const override;
  void destroy() override;
  std::unique_ptr<MenuBar> makeMenuBar(const std::vector<std::string>& titles, MenuFiller filler) override;

  GtkWidget* toplevel() const { return toplevel_; }
  GdkWindow* gdkWindow() const { return toplevel_ != nullptr ? gtk_widget_get_window(toplevel_) : nullptr; }

 private:
  void connectSignals();
  void post(const NativeEvent& event) { events_.push_back(event); }
  void noteDecoration();
  FrameInsets decoration() const;
  void postKey(const GdkEventKey& key);
  void postSize(std::int32_t width, std::int32_t height);
  void awaitFirstLayout();
  void applyPlace(const ScreenRect& rect);
  void applySize(const ScreenRect& rect);
  void takeLateFrame();

  static gboolean onDelete(GtkWidget*, GdkEvent*, gpointer self);
  static void onDestroy(GtkWidget*, gpointer self);
  static gboolean onConfigure(GtkWidget*, GdkEventConfigure* event, gpointer self);
  static gboolean onWindowState(GtkWidget*, GdkEventWindowState* event, gpointer self);
  static gboolean onProperty(GtkWidget*, GdkEventProperty* event, gpointer self);
  static gboolean onKeyPress(GtkWidget*, GdkEventKey* event, gpointer self);
  static gboolean onKeyRelease(GtkWidget*, GdkEventKey* event, gpointer self);
  static gboolean onFocus(GtkWidget*, GdkEventFocus* event, gpointer self);
  static void onSizeAllocate(GtkWidget*, GdkRectangle* allocation, gpointer self);
  static gboolean onButtonPress(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean onButtonRelease(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean onMotion(GtkWidget*, GdkEventMotion* event, gpointer self);
  static gboolean onCrossing(GtkWidget*, GdkEventCrossing* event, gpointer self);
  static gboolean onDraw(GtkWidget*, cairo_t*, gpointer);
  static void onScale(GObject*, GParamSpec*, gpointer self);
  static void onMonitorsChanged(GdkScreen*, gpointer self);
  static void onBarDestroyed(GtkWidget*, gpointer self);

  GtkSharedState& shared_;
  GtkWidget* toplevel_ = nullptr;
  GtkWidget* picture_ = nullptr;
  GtkWidget* menuBar_ = nullptr;  // packed above the picture; owned by the MenuBar made for it
  gulong monitorsHandler_ = 0;
  std::vector<NativeEvent> events_;
  KeysDown keysDown_;
  std::int32_t clientWidth_ = 0;
  std::int32_t clientHeight_ = 0;
  bool lastMinimised_ = false;
  bool pointerInside_ = false;
  bool focused_ = false;
  gint lastX_ = 0;
  gint lastY_ = 0;
  bool positionKnown_ = false;
  // Between showing and the display server's first answer, a new size would be lost: it waits here.
  bool awaitingFirstConfigure_ = false;
  bool placePending_ = false;
  ScreenRect pendingPlace_;
  // A placing made before the window manager published its frame, made again when the frame arrives.
  LateFrame lateFrame_;
};

}  // namespace lum::os
