#pragma once
// The program's one picture window, a GTK window on X11 whatever its name says: the presenter draws into it
// through its WindowSurface side; the shell pumps it once a loop turn, reads the events it gathered, and asks it
// for full screen, span and repeat, its placement for the settings and the refresh rate of the monitor it is on.
// It never carries out a command itself: keys, clicks and the close request reach the shell as entries of
// WindowEvents.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "os/ControlsDesk.h"
#include "os/NativeWindow.h"
#include "os/PopupMenus.h"
#include "render/vulkan/WindowSurface.h"
#include "win/ControlsWindow.h"
#include "win/MenuBar.h"
#include "win/MenuModel.h"
#include "win/MonitorGeometry.h"
#include "win/OverlayLayout.h"
#include "win/TrayWindow.h"
#include "win/WindowEvents.h"
#include "win/WindowPlacement.h"

namespace lum::win {

// One painted overlay window with its text, and what it was last painted with (repainted only on a change).
struct OverlayText {
  std::unique_ptr<os::OverlayWindow> window;
  std::string text;
  std::string paintedText;
  OverlayFont paintedFont;
  std::int32_t paintedWidth = 0;
  std::int32_t paintedHeight = 0;
};

class Win32Window final : public vulkan::WindowSurface {
 public:
  // Makes the window on the desktop's display, placed as the saved placement says; null with `why` set to a
  // sentence for the user when there is no display or it refuses the window.
  static std::unique_ptr<Win32Window> create(const WindowStart& start, std::string& why);
  // The same over a given window system (tests use a scripted one).
  static std::unique_ptr<Win32Window> create(std::unique_ptr<os::WindowSystem> system, const WindowStart& start,
                                             std::string& why);
  ~Win32Window() override;
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  // Tears everything down; safe to call twice and on a partly made window.
  void destroy();

  // The window's surface side, for the render device and the presenter.
  std::vector<std::string> instanceExtensions() const override;
  VkSurfaceKHR makeSurface(VkInstance instance, std::string& why) override;
  PixelSize pixelSize() const override;
  std::string describe() const override;

  // Runs every waiting toolkit event and hands over what the window gathered since the last call.
  WindowEvents pump();
  // Notes a main window or desktop window that no longer exists; answers whether the picture waits, out of
  // sight, for the desktop to come back (the live wallpaper), so a lost device is not reported as a fault.
  bool checkWindows();

  void setTitle(const std::string& text);
  // Takes the window and every overlay off the screen at once, so that no frozen picture stays up while the
  // program waits for its threads on the way out.
  void hide();
  // After the live wallpaper made the window again (the desktop took the old one with it): makes the overlay
  // windows and the menu bar again over the new window, to be painted afresh.
  void windowRemade();
  // Sizes, places, shows or hides every overlay for the window as it is now: after a move, a resize, a change
  // of placement or scale, and whenever the picture becomes or stops being the live wallpaper.
  void layOverlays();
  // The small windows over the picture. Each setter compares before it stores and does nothing when nothing
  // changed, so the shell may call it every loop turn. Texts are UTF-8.
  // The frame-rate box in the top-right corner; an empty text hides it.
  void setNoticeText(const std::string& text);
  // The notice strip along the bottom edge; an empty text shows nothing.
  void setOtherNoticeText(const std::string& text);
  // The place's name card: the name at the bottom left and, while `visible`, the logo at the bottom right, with
  // their opacities (0 to 1; a negative card opacity means the text's). The card shows one line: the second
  // text is not shown.
  void setNoticeCard(const std::string& text, const std::string& second, bool visible, float textOpacity,
                     float cardOpacity);
  // The curtain over the whole picture while a place opens: a first line (its title) and a second line; an
  // empty first line takes the curtain away.
  void setCaption(const std::string& first, const std::string& second);
  // Reads the program's logo picture (UTF-8 path): the caption's logo, the window's icon and the tray's. One
  // that cannot be read leaves the caption without a logo and the icons as they were.
  void setLogo(const std::string& path);
  // The corner note at the bottom right and its opacity (0 to 1); shows nothing at 0.
  void fadeCaption(const std::string& text, float opacity);
  void setFullscreen(bool on);
  void setSpan(bool span, bool repeat);
  WindowPlacement placement() const;
  // With full screen, span and repeat: each monitor's part of the window, window-relative; empty otherwise.
  std::vector<Rect> repeatTiles() const;
  // The refresh rate in Hz of the monitor the window is on; 0 when it is not known.
  double refreshRate() const;
  // Every monitor the window's rectangle meets, in the display server's order.
  std::vector<MonitorInfo> monitorsUnder() const;
  // Called every loop turn with the time in seconds: hides a pointer resting over the full-screen picture.
  void hideIdleCursor(double now);

  // Menus. None of them runs a command: a choice joins `events.commands` for the shell's next turn.
  // Keeps `source` as the model of every menu (it may be empty) and, the first time there is a model, makes the
  // menu bar with File, Places, View and Help. The bar shows over the normal window only: not in full screen,
  // nor while the picture is the live wallpaper.
  void setMenuBar(MenuModelSource source);
  // The whole model as a popup with its corner at a screen point; waits until it closes.
  void contextMenu(os::ScreenPoint at);
  // Top-level menu number `index` (0 File, 1 Places, 2 View, 3 Help) alone at the picture's top-left corner.
  void popUpMenu(std::size_t index);
  // Makes the Live Wallpaper controls window the first time, then shows it and brings it forward.
  void showController();
  // Destroys the controls window (leaving live wallpaper); it is made again where it stood by the next show.
  void closeController();
  // Adds or removes the tray icon (while the picture is the live wallpaper); nothing without a tray.
  void setTrayIcon(bool on);
  // Hands a web address to the desktop's browser, for the window that owns dialogs now; a refusal is logged.
  bool openAddress(const std::string& address);
  // Who should own a dialog, picker or message box now: the main window, or, while the picture is the live
  // wallpaper, the controls window, which is made if need be and brought forward first.
  DialogOwner ownerWindow();

  // The window's fields. The shell reads the display mode and the live-wallpaper state directly.
  std::unique_ptr<os::WindowSystem> system;
  std::unique_ptr<os::NativeWindow> window;  // null after the display server destroyed it
  std::int32_t clientWidth = 0;
  std::int32_t clientHeight = 0;
  bool minimised = false;
  bool hidden = false;  // taken off the screen by `hide`
  bool fullscreen = false;
  bool span = false;
  bool repeat = false;
  Rect restoredRect;                 // the normal window's rectangle to come back to from full screen
  std::uint32_t restoredDpi = 96;
  std::string monitorName;           // the full-screen monitor
  bool preferNamedMonitor = false;   // while set, full screen looks for `monitorName` first
  std::string monitor;               // the monitor the window was on at its last move
  bool keepingAwake = false;         // the display is kept on while the picture shows
  bool cursorHidden = false;
  double lastPointerMove = 0;
  double nowSeconds = 0;
  WindowEvents events;
  // The live wallpaper's state, set by its own operations: the desktop window the picture sits in (0 when
  // none), the state before it went there, and whether it waits for a desktop to come back.
  std::uint64_t desktopHost = 0;
  bool fullscreenBeforeBackdrop = false;
  bool leaving = false;
  bool liveWallpaper = false;
  bool windowGone = false;
  bool endingSession = false;
  bool swallowButtonUp = false;  // a double click was reported; its release is not a click
  std::string title = "Sonorelume";
  // The small windows over the picture (each null when the display would not make it) and what they show.
  OverlayText notice;      // the strip along the bottom
  OverlayText rateBox;     // the frame-rate box at the top right
  OverlayText cornerNote;  // the note at the bottom right
  std::uint8_t cornerNoteAlpha = 0;  // out of 255, at most 215; 0 hides the note
  std::int32_t noticeHeight = 0;     // the strip's height while shown, else 0; the caption stands on it
  std::unique_ptr<os::OverlayWindow> curtainWindow;
  std::string curtainTitle;
  std::string curtainText;
  std::unique_ptr<os::OverlayWindow> captionLogoWindow;
  std::unique_ptr<os::OverlayWindow> captionNameWindow;
  std::string captionName;
  bool showLogo = false;
  float captionNameOpacity = 0;
  float captionLogoOpacity = 0;
  std::vector<std::uint32_t> logoPixels;  // premultiplied BGRA, row by row
  std::uint32_t logoWidth = 0;
  std::uint32_t logoHeight = 0;
  // What each caption bitmap was last drawn for; emptied when its window hides.
  std::string logoDrawnKey;
  std::string nameDrawnKey;
  std::int32_t nameBitmapWidth = 0;
  std::int32_t nameBitmapHeight = 0;
  // Called once, inside pump, when the session ends (a quit signal), before the quit is reported.
  std::function<void()> endingCallback;
  // Where every menu gets its rows, asked afresh each time one opens; set by setMenuBar.
  MenuModelSource menuModel;
  // The normal window's menu bar, made over the window by the first model.
  MenuBar menuBar{barMaker()};
  // The display's popup menus; null when none can be shown (then no menu pops up).
  std::unique_ptr<os::PopupMenus> popupMenus;
  // Makes the controls window's desk when the controls are first shown; null, or a null desk, shows nothing.
  std::function<std::unique_ptr<os::ControlsDesk>()> makeControlsDesk;
  // The Live Wallpaper controls window: made on the first showController, kept until destroy.
  std::unique_ptr<BackdropController> controller;
  // The tray icon's side, routed by the pump; null where the display offers no tray icon.
  std::unique_ptr<TrayWindow> tray;

 private:
  Win32Window() = default;

  std::vector<MonitorInfo> listMonitors() const;
  // The name of the monitor the window is on most; empty without a window or monitors.
  std::string monitorUnderWindow() const;
  FrameInsets frameInsets() const;
  std::uint32_t windowDpi() const;
  void applyMinimumSize();
  void keepAwake(bool awake);
  void placeWindow(const Rect& rect);
  void rememberRect();
  void remember(const Rect& frame);
  void handleEvent(const os::NativeEvent& event);
  void handleDestroyed();
  void handleMoved();
  void handleResized(const os::NativeEvent& event);
  void handleKey(const os::NativeEvent& event);
  void handleMenuRequest(const os::NativeEvent& event);
  void showPointer();
  MenuBar::BarMaker barMaker();
  bool menuBarHidden() const;
  void showMenuBarWhenWanted();
  PointerClick clickAt(double x, double y) const;
  void noteEndingSession();
  void enterFullscreen();
  void leaveFullscreen();
  void displaysChanged();
  void scaleChanged();
  void makeOverlayWindows();
  OverlayConditions overlayConditions() const;
  Rect toScreen(const Rect& clientRect) const;
  void layNotice();
  void layRateBox();
  void layCornerNote(bool raise);
  void layCurtain();
  void layCaption();
  void layLogo(const CaptionPlan& plan, bool visible);
  void layName(const CaptionPlan& plan, bool visible);
};

// Waits up to `milliseconds` for input (window events or a quit signal); returns at once when some is waiting.
void waitForInput(int milliseconds);

}  // namespace lum::win
