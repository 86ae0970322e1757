/*
 * Runs a window manager of its own on a separate X connection and thread. The constructor opens
 * the display, claims the root's redirect (it fails when another client already holds it),
 * announces itself and starts the thread. The thread loop runs queued commands, handles pending
 * events, then blocks in poll on the X socket and a wake pipe. The test's methods either queue
 * work through perform or wait on `changed_` for the records they need. `windows_`, `held_`,
 * `askedForFrame_`, `published_`, `commands_` and `stopping_` are all guarded by `mutex_`, and
 * every change to them is signalled on `changed_`.
 */
#include "testing/LateFrameManager.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "testing/BoundedWait.h"

// Xlib's names would clash with the test's own, so it comes after them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace lum::testing {
namespace {

// Windows go while the manager looks at them (a menu closed, a program ended): what it asks of a window gone
// is refused, and it goes on. The handler is the process's, so errors on other connections go to the one
// before it.
Display* managerDisplay = nullptr;
// Set by onError when the server answers the root's redirect selection with BadAccess, which it
// does when another client already holds SubstructureRedirect; the constructor reads it after
// XSync.
bool redirectRefused = false;
XErrorHandler earlierHandler = nullptr;

// Returning 0 makes Xlib carry on rather than end the process, so errors on the manager's own
// connection are ignored apart from the refusal flag.
int onError(Display* display, XErrorEvent* error) {
  if (display != managerDisplay) return earlierHandler != nullptr ? earlierHandler(display, error) : 0;
  if (error->error_code == BadAccess) redirectRefused = true;
  return 0;
}

// With only_if_exists False the atom is created when missing, so the result is never None; each
// call is a round trip to the server.
Atom atom(Display* display, const char* name) { return XInternAtom(display, name, False); }

// What a client checks to know a window manager that follows the desktops' hints runs, and which of them.
void announce(Display* display) {
  const Window root = DefaultRootWindow(display);
  // A 1 by 1 window placed off the screen and never mapped, existing only to carry the check
  // property.
  const Window check = XCreateSimpleWindow(display, root, -100, -100, 1, 1, 0, 0, 0);
  // The hint needs the property on both the root and the check window, each naming the check
  // window, so a client can see the manager is still alive.
  for (const Window on : {root, check}) {
    XChangeProperty(display, on, atom(display, "_NET_SUPPORTING_WM_CHECK"), XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&check), 1);
  }
  // The count 3 passed below must match the length of this array.
  const Atom supported[] = {atom(display, "_NET_SUPPORTING_WM_CHECK"), atom(display, "_NET_FRAME_EXTENTS"),
                            atom(display, "_NET_REQUEST_FRAME_EXTENTS")};
  XChangeProperty(display, root, atom(display, "_NET_SUPPORTED"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(supported), 3);
}

// Empty when the window has no WM_CLASS or is already gone; XGetClassHint allocates both strings,
// so both are freed after the class is copied.
std::string classOf(Display* display, Window window) {
  XClassHint hint{};
  if (XGetClassHint(display, window, &hint) == 0) return {};
  std::string name = hint.res_class != nullptr ? hint.res_class : "";
  if (hint.res_name != nullptr) XFree(hint.res_name);
  if (hint.res_class != nullptr) XFree(hint.res_class);
  return name;
}

}  // namespace

LateFrameManager::LateFrameManager(const std::string& display, FrameSides frame, Holds holds)
    : frame_(frame), holds_(holds) {
  display_ = XOpenDisplay(display.c_str());
  // Any early return leaves running_ false and starts no thread; the destructor copes with each of
  // these partial states.
  if (display_ == nullptr || pipe(wake_) != 0) return;
  managerDisplay = display_;
  redirectRefused = false;
  earlierHandler = XSetErrorHandler(onError);
  // Selecting SubstructureRedirectMask on the root is what makes this client the window manager:
  // the server then sends map and configure requests here instead of carrying them out.
  XSelectInput(display_, DefaultRootWindow(display_), SubstructureRedirectMask | SubstructureNotifyMask);
  // The sync makes any BadAccess reach onError before redirectRefused is read; without it the
  // refusal could arrive later and be missed.
  XSync(display_, False);
  if (redirectRefused) return;
  announce(display_);
  // The announcement is on the server before running() can report true.
  XSync(display_, False);
  running_ = true;
  // Started last, once every field the thread reads is set.
  thread_ = std::thread([this] { run(); });
}

LateFrameManager::~LateFrameManager() {
  // Only a started thread is stopped: stopping_ is set under the lock, and the wake byte makes
  // poll return so the loop sees it; the display is closed only after join, since the thread uses
  // it until then.
  if (thread_.joinable()) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    const char wake = 0;
    (void)!write(wake_[1], &wake, 1);
    thread_.join();
  }
  if (display_ != nullptr) {
    XCloseDisplay(display_);
    // A handler set since (the toolkit's, started in this process meanwhile) stays: it hands errors that are
    // not its own on to this one's, which hands them on to the one before.
    const XErrorHandler since = XSetErrorHandler(earlierHandler);
    // When another handler was installed after onError, it is put back, keeping the chain intact.
    if (since != onError) XSetErrorHandler(since);
    managerDisplay = nullptr;
  }
  for (const int end : wake_) {
    if (end >= 0) close(end);
  }
}

void LateFrameManager::run() {
  for (;;) {
    // Commands are swapped out under the lock and run without it, because a command may take the
    // lock itself, as publishFrames' does.
    std::deque<std::function<void()>> commands;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (stopping_) return;
      commands.swap(commands_);
    }
    for (const std::function<void()>& command : commands) command();
    handleEvents();
    // Sends the requests that commands and handlers made, which Xlib may still be holding in its
    // buffer.
    XFlush(display_);
    // Blocks only when Xlib's own queue is empty: polling the socket alone would miss events
    // already read into that queue. The timeout is infinite, so only server data or a wake byte
    // ends the wait.
    if (XPending(display_) == 0) {
      pollfd waits[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wake_[0], POLLIN, 0}};
      poll(waits, 2, -1);
      if ((waits[1].revents & POLLIN) != 0) {
        // Up to 64 wake bytes are drained at once; any left over only cause another pass of the
        // loop.
        char drained[64];
        (void)!read(wake_[0], drained, sizeof drained);
      }
    }
  }
}

// Every use of display_ after start goes through here, so only the manager's thread talks to the
// server.
void LateFrameManager::perform(std::function<void()> command) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    commands_.push_back(std::move(command));
  }
  const char wake = 0;
  (void)!write(wake_[1], &wake, 1);
}

// The pointer stays valid only until windows_ next grows or loses an element.
ManagedWindow* LateFrameManager::find(unsigned long id) {
  const auto found =
      std::find_if(windows_.begin(), windows_.end(), [id](const ManagedWindow& w) { return w.id == id; });
  return found != windows_.end() ? &*found : nullptr;
}

// The returned reference is invalidated by the next push_back, so callers use it before recording
// another window.
ManagedWindow& LateFrameManager::record(unsigned long id) {
  if (ManagedWindow* known = find(id)) return *known;
  ManagedWindow added;
  added.id = id;
  windows_.push_back(added);
  return windows_.back();
}

void LateFrameManager::publishOn(unsigned long id) {
  // The order left, right, top, bottom is the one _NET_FRAME_EXTENTS uses.
  const long sides[4] = {frame_.left, frame_.right, frame_.top, frame_.bottom};
  XChangeProperty(display_, id, atom(display_, "_NET_FRAME_EXTENTS"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(sides), 4);
}

// The window inside the frame moves in by the frame from the corner asked for, and takes the size asked.
// Called with the lock held.
void LateFrameManager::place(unsigned long id, int x, int y, int width, int height, unsigned mask) {
  XWindowChanges changes{};
  // Asked positions are taken as the frame's corner: with a frame of left 5 and top 20, an ask for
  // 100, 50 puts the window at 105, 70.
  changes.x = x + frame_.left;
  changes.y = y + frame_.top;
  changes.width = width;
  changes.height = height;
  // Only position and size are honoured; border width and stacking bits in the ask are dropped.
  mask &= CWX | CWY | CWWidth | CWHeight;
  XConfigureWindow(display_, id, mask, &changes);
  ManagedWindow& window = record(id);
  // The record keeps the inner window's position, frame included, and only the fields the mask
  // asked for change.
  if ((mask & CWX) != 0) window.x = changes.x;
  if ((mask & CWY) != 0) window.y = changes.y;
  if ((mask & CWWidth) != 0) window.width = width;
  if ((mask & CWHeight) != 0) window.height = height;
}

void LateFrameManager::handleEvents() {
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    // The lock is taken per event, not over the loop, so waiters can wake between events;
    // XNextEvent cannot block here because XPending reported an event.
    const std::lock_guard<std::mutex> lock(mutex_);
    const bool asked = event.type == ConfigureRequest || event.type == MapRequest;
    // Only map and configure requests are held, and only while holding everything and before
    // publishing; unmaps, destroys and frame requests are always handled at once.
    if (asked && holds_ == Holds::everything && !published_) {
      if (event.type == MapRequest) {
        // A held map request is still recorded with its class, so waitForMapAsked finds the window
        // even though it is not yet mapped.
        ManagedWindow& window = record(event.xmaprequest.window);
        window.mapAsked = true;
        window.className = classOf(display_, window.id);
      }
      held_.push_back(event);
    } else {
      handle(event);
    }
    changed_.notify_all();
  }
}

// One event, with the lock held.
void LateFrameManager::handle(const XEvent& event) {
  if (event.type == ConfigureRequest) {
    const XConfigureRequestEvent& asked = event.xconfigurerequest;
    // A configure request goes through place, so the client's x and y count as the frame's corner.
    place(asked.window, asked.x, asked.y, asked.width, asked.height, static_cast<unsigned>(asked.value_mask));
  } else if (event.type == MapRequest) {
    const Window id = event.xmaprequest.window;
    ManagedWindow& window = record(id);
    window.className = classOf(display_, id);
    XWindowAttributes attributes{};
    // Geometry is read so the record has a size even for a window never configured; when the
    // window is already gone the call fails and the fields keep their old values.
    if (XGetWindowAttributes(display_, id, &attributes) != 0) {
      window.x = attributes.x;
      window.y = attributes.y;
      window.width = attributes.width;
      window.height = attributes.height;
    }
    // Once frames are published, each newly mapped window gets its extents before it is mapped.
    if (published_) publishOn(id);
    XMapWindow(display_, id);
    window.mapAsked = true;
    window.mapped = true;
  } else if (event.type == ClientMessage &&
             event.xclient.message_type == atom(display_, "_NET_REQUEST_FRAME_EXTENTS")) {
    if (published_) {
      publishOn(event.xclient.window);
    } else {
      // A request made before publishing is remembered and answered by publishFrames.
      askedForFrame_.push_back(event.xclient.window);
    }
  } else if (event.type == UnmapNotify) {
    if (ManagedWindow* window = find(event.xunmap.window)) window->mapped = false;
  } else if (event.type == DestroyNotify) {
    // A destroyed window is dropped from the record, so waitFor on it afterwards returns id 0.
    std::erase_if(windows_, [&](const ManagedWindow& w) { return w.id == event.xdestroywindow.window; });
  }
}

// Windows are searched in the order they were recorded; when the wait times out, `found` keeps its
// default with id 0.
ManagedWindow LateFrameManager::waitForMapAsked(const std::string& className, double seconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  ManagedWindow found;
  changed_.wait_for(lock, std::chrono::duration<double>(seconds), [&] {
    for (const ManagedWindow& window : windows_) {
      if (window.mapAsked && window.className == className) {
        found = window;
        return true;
      }
    }
    return false;
  });
  return found;
}

// A copy of the record as it stands when the wait ends, whether or not `done` held; id 0 when the
// window is not known.
ManagedWindow LateFrameManager::waitFor(unsigned long id, const std::function<bool(const ManagedWindow&)>& done,
                                        double seconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait_for(lock, std::chrono::duration<double>(seconds), [&] {
    const ManagedWindow* window = find(id);
    return window != nullptr && done(*window);
  });
  const ManagedWindow* window = find(id);
  return window != nullptr ? *window : ManagedWindow{};
}

// Returns once the display server has taken the frame, so that whatever the test does next reaches the windows'
// owner after the frame.
void LateFrameManager::publishFrames() {
  perform([this] {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Extents go first on the known windows, then on those that asked for them; only then is
    // published_ set, so the held events replayed next take the published path in handle.
    for (const ManagedWindow& window : windows_) publishOn(window.id);
    for (const unsigned long id : askedForFrame_) publishOn(id);
    askedForFrame_.clear();
    published_ = true;
    for (const XEvent& event : held_) handle(event);
    held_.clear();
    // The sync runs before the waiter is woken, so the server has the frames before publishFrames
    // returns.
    XSync(display_, False);
    changed_.notify_all();
  });
  std::unique_lock<std::mutex> lock(mutex_);
  // Waits on published_, which the command sets; a timeout is recorded as a failure of the test,
  // not thrown.
  if (!changed_.wait_for(lock, waitLimit, [this] { return published_; })) {
    ADD_FAILURE() << "the test's window manager did not publish the frames within " << waitLimit.count() << " s";
  }
}

void LateFrameManager::catchUp() {
  // Shared with the command, which may still run after a wait that gave up.
  const auto done = std::make_shared<bool>(false);
  perform([this, done] {
    // XSync brings every event the server had for this client into Xlib's queue, and handleEvents
    // then handles all of them.
    XSync(display_, False);
    handleEvents();
    const std::lock_guard<std::mutex> lock(mutex_);
    *done = true;
    changed_.notify_all();
  });
  std::unique_lock<std::mutex> lock(mutex_);
  // The predicate reads `done` under `mutex_`, which the command also holds when it sets it.
  if (!changed_.wait_for(lock, waitLimit, [&done] { return *done; })) {
    ADD_FAILURE() << "the test's window manager did not catch up with the display within " << waitLimit.count()
                  << " s";
  }
}

void LateFrameManager::resizeAsPerson(unsigned long id, int width, int height) {
  // Queued without waiting; callers use waitFor or catchUp to see the result.
  perform([this, id, width, height] {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Only the size bits are passed, so the zero position is ignored.
    place(id, 0, 0, width, height, CWWidth | CWHeight);
    changed_.notify_all();
  });
}

void LateFrameManager::moveAsPerson(unsigned long id, int frameX, int frameY) {
  perform([this, id, frameX, frameY] {
    const std::lock_guard<std::mutex> lock(mutex_);
    // The frame's corner is given, so place shifts it by the frame: frameX 10 with a left side of
    // 5 puts the window at 15.
    place(id, frameX, frameY, 0, 0, CWX | CWY);
    changed_.notify_all();
  });
}

}  // namespace lum::testing
