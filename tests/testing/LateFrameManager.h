#pragma once
// A window manager of the test's own for an X display of the test's own, as slow as the test wants it. It maps
// every window asked to be mapped and honours every move and resize asked of one, but says what frame it puts
// round the windows (_NET_FRAME_EXTENTS, also its answer to _NET_REQUEST_FRAME_EXTENTS) only once the test lets
// it: a busy window manager that answers late. Asked to, it also holds every move, resize and mapping asked
// until then, and does them after publishing the frame, as a manager that answers nothing for a while. It draws
// no frame: a window stands moved in by the frame from
// where its frame's corner was asked to stand, and its outside is the window and the frame said round it. It
// moves and resizes a window as a person does, and tells what it did to each window.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct _XDisplay;
union _XEvent;

namespace lum::testing {

struct FrameSides {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
};

// A window as the manager keeps it: the window inside the frame, on the screen.
struct ManagedWindow {
  unsigned long id = 0;  // 0 when there is no such window
  std::string className;
  bool mapAsked = false;
  bool mapped = false;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

class LateFrameManager {
 public:
  enum class Holds { nothing, everything };
  LateFrameManager(const std::string& display, FrameSides frame, Holds holds = Holds::nothing);
  ~LateFrameManager();
  LateFrameManager(const LateFrameManager&) = delete;
  LateFrameManager& operator=(const LateFrameManager&) = delete;

  // Whether it took the display's windows over (no other manager had them).
  bool running() const { return running_; }
  // The first window of the class `className` asked to be mapped, waited for up to `seconds`; id 0 when none came.
  ManagedWindow waitForMapAsked(const std::string& className, double seconds);
  // The window once `done` holds for it, waited for up to `seconds`; as it stands then in any case.
  ManagedWindow waitFor(unsigned long id, const std::function<bool(const ManagedWindow&)>& done, double seconds);
  // From now on the frame is published on every window it manages or that asks for it; then what was held is done.
  // Either waits for the manager's thread, a failure of the test when it has not done it within the wait limit.
  void publishFrames();
  // Returns once the manager has done all the display server had for it: everything the windows' owners asked
  // of the server before, and the server took, has been done.
  void catchUp();
  // A person's dragging of the frame's edge: the window inside it becomes `width` by `height`.
  void resizeAsPerson(unsigned long id, int width, int height);
  // A person's dragging of the frame: its corner goes to `frameX`, `frameY`.
  void moveAsPerson(unsigned long id, int frameX, int frameY);

 private:
  void run();
  void handleEvents();
  void handle(const ::_XEvent& event);
  void perform(std::function<void()> command);
  void publishOn(unsigned long id);
  ManagedWindow* find(unsigned long id);
  ManagedWindow& record(unsigned long id);  // found, or added
  void place(unsigned long id, int x, int y, int width, int height, unsigned mask);

  _XDisplay* display_ = nullptr;
  FrameSides frame_;
  Holds holds_;
  bool running_ = false;
  int wake_[2] = {-1, -1};
  std::thread thread_;

  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false;
  bool published_ = false;
  std::deque<std::function<void()>> commands_;
  std::vector<ManagedWindow> windows_;
  std::vector<unsigned long> askedForFrame_;
  std::vector<::_XEvent> held_;
};

}  // namespace lum::testing
