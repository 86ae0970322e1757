#pragma once
// The controls window over GTK 3: a top-level window holding one drawing area that shows the back buffer the
// controls painted last. The toolkit's handlers only post events; a stale or missing picture asks for a paint.
#include <gtk/gtk.h>

#include <vector>

#include "os/ControlsDesk.h"
#include "os/GtkKeys.h"
#include "os/LateFrame.h"

namespace lum::os {

// What the controls' windows share with their desk: the frame the window manager put round the last one, and
// whether the window manager was already asked for one.
struct GtkControlsShared {
  FrameInsets decoration;
  bool frameAsked = false;
};

class GtkControlsSurface final : public ControlsSurface {
 public:
  GtkControlsSurface(GtkControlsShared& shared, const std::string& title, const std::string& className,
                     const ScreenRect& frame);
  ~GtkControlsSurface() override;
  GtkControlsSurface(const GtkControlsSurface&) = delete;
  GtkControlsSurface& operator=(const GtkControlsSurface&) = delete;

  bool visible() const override;
  bool minimised() const override;
  void show() override;
  void hide() override;
  ScreenRect frameRect() const override;
  void place(const ScreenRect& frame) override;
  std::int32_t clientWidth() const override { return clientWidth_; }
  std::int32_t clientHeight() const override { return clientHeight_; }
  std::uint32_t dpi() const override;
  void setSizeLimits(std::int32_t leastWidth, std::int32_t leastHeight, std::int32_t greatestWidth,
                     std::int32_t greatestHeight) override;
  void setDarkTitleBar(bool dark) override;
  bool pointer(std::int32_t& x, std::int32_t& y) const override;
  bool paint(const ControlsFonts& fonts, const std::function<void(ControlsCanvas&)>& draw) override;
  std::vector<ControlsEvent> takeEvents() override;
  void destroy() override;

 private:
  int scale() const;
  GdkWindow* gdkWindow() const { return toplevel_ != nullptr ? gtk_widget_get_window(toplevel_) : nullptr; }
  void connectSignals();
  void disconnectSettings();
  void post(const ControlsEvent& event) { events_.push_back(event); }
  void postAt(ControlsEvent::Kind kind, double x, double y);
  void postKey(const GdkEventKey& key);
  void applySize(const ScreenRect& frame);
  FrameInsets decoration();
  void noteDecoration();
  void takeLateFrame();
  void writeTitleBarVariant();

  static gboolean onDelete(GtkWidget*, GdkEvent*, gpointer self);
  static void onDestroy(GtkWidget*, gpointer self);
  static gboolean onConfigure(GtkWidget*, GdkEventConfigure* event, gpointer self);
  static gboolean onMap(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean onProperty(GtkWidget*, GdkEventProperty* event, gpointer self);
  static void onSizeAllocate(GtkWidget*, GdkRectangle* allocation, gpointer self);
  static gboolean onDraw(GtkWidget*, cairo_t* cairo, gpointer self);
  static gboolean onMotion(GtkWidget*, GdkEventMotion* event, gpointer self);
  static gboolean onLeave(GtkWidget*, GdkEventCrossing* event, gpointer self);
  static gboolean onButtonPress(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean onButtonRelease(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean onScroll(GtkWidget*, GdkEventScroll* event, gpointer self);
  static gboolean onKeyPress(GtkWidget*, GdkEventKey* event, gpointer self);
  static gboolean onKeyRelease(GtkWidget*, GdkEventKey* event, gpointer self);
  static gboolean onFocusOut(GtkWidget*, GdkEventFocus*, gpointer self);
  static gboolean onGrabBroken(GtkWidget*, GdkEventGrabBroken*, gpointer self);
  static void onScale(GObject*, GParamSpec*, gpointer self);
  static void onThemeSetting(GObject*, GParamSpec*, gpointer self);

  GtkControlsShared& shared_;
  GtkWidget* toplevel_ = nullptr;
  GtkWidget* area_ = nullptr;
  std::vector<gulong> settingsHandlers_;
  cairo_surface_t* picture_ = nullptr;
  const char* titleBarVariant_ = nullptr;  // "dark" or "light" once the controls chose
  std::vector<ControlsEvent> events_;
  KeysDown keysDown_;
  std::int32_t clientWidth_ = 0;
  std::int32_t clientHeight_ = 0;
  // A placing made before the window manager published its frame, made again when the frame arrives.
  LateFrame lateFrame_;
};

}  // namespace lum::os
