#pragma once
// Settles, once per effect, machine and picture size, how many pixels an effect draws: it either finds an earlier
// answer in its store or measures the effect's frame time at the lowest and the highest rung of the effect's
// ladder, fits a line through the two, takes the largest rung predicted to fit 45% of the budget and stores it so
// that the next launch need not measure again. LUM_RIGHTSIZE=off leaves every effect at its own default size;
// LUM_RIGHTSIZE=again forgets the store at every decision.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "render/Geometry.h"
#include "render/RightsizerAsk.h"
#include "render/RightsizerStore.h"

namespace lum {

// The display's refresh rate in Hz that asks carry, 0 while not known: with a known rate, budgets follow it,
// ladders are capped at the picture size and a new picture size makes the per-frame step ask again.
double displayRefreshHz();
void setDisplayRefreshHz(double hz);
// The rate the program paces at, and tells the rightsizer, when the display reports none; tools and benches
// without a display tell it too, so that places size themselves there as they do on a screen.
constexpr double refreshHzWhenUnknown = 60.0;

// True while the graphics device draws with the processor: every ask then takes its ladder's lowest rung at once,
// neither measuring nor reading or writing the store, since no rung above the lowest fits a processor's frame.
bool lowestRungsOnly();
void setLowestRungsOnly(bool lowest);

// Builds an effect's ask for the per-frame step from the machine description the rightsizer was enabled with.
using RightsizeAskMaker = void (*)(RightsizeAsk& ask, const std::string& hostMachine);

class Rightsizer {
 public:
  static constexpr const char* tag = "Rightsizer 1.0";

  enum State : std::uint32_t { idle = 0, measuringLowest = 1, measuringHighest = 2, concluded = 3 };

  // Takes the ask: true when an answer (or a refusal to decide) is reached at once, false when measuring begins.
  bool decide(const RightsizeAsk& ask);
  // One frame's time in milliseconds and its time step in seconds.
  void measure(double frameMs, double dt);
  // The pixel count to draw now.
  std::uint32_t pixels() const;

  // The per-frame driver. Once enabled, it asks (again when the picture size changes under a known refresh
  // rate), measures with the time in frameMs() and reports the answer under the effect's tag. Afterwards the
  // effect reads measuring(), pixels() and drawCap(), or simply pictureSize().
  void step(RightsizeAskMaker askCallback, double dt, const char* name, const char* effectTag,
            std::uint64_t picturePixels);

  // Lets step ask: a non-null handle, and the machine description handed to the effect's ask callback.
  void enable(const void* handle, std::string hostMachine);
  // The newest frame time in milliseconds, written by whoever measures the effect's frames.
  const std::shared_ptr<std::atomic<double>>& frameMs() const { return frameMs_; }

  // The picture to draw this frame: about pixels() pixels with the drawable's aspect while measuring; otherwise
  // the effect's own default, shrunk to drawCap() pixels when that is smaller.
  PixelSize pictureSize(PixelSize drawable, PixelSize ownDefault) const;

  const RightsizeAsk& ask() const { return ask_; }
  bool decided() const { return decided_; }
  std::uint32_t chosenPixels() const { return chosenPixels_; }
  std::uint32_t chosenDivisor() const { return chosenDivisor_; }
  double msFirst() const { return msFirst_; }
  double msLast() const { return msLast_; }
  double predictedMs() const { return predictedMs_; }
  State state() const { return state_; }
  bool measuring() const { return measuring_; }
  std::uint32_t drawCap() const { return drawCap_; }

 private:
  void reset();
  bool takeStored(const std::string& machine);
  void conclude();
  void askFromStep(RightsizeAskMaker askCallback, std::uint64_t picturePixels);

  RightsizeAsk ask_;
  bool decided_ = false;
  std::uint32_t chosenPixels_ = 0;
  std::uint32_t chosenDivisor_ = 2;
  double msFirst_ = 0;
  double msLast_ = 0;
  double predictedMs_ = 0;
  State state_ = idle;
  double elapsed_ = 0;
  double sumMs_ = 0;
  std::int32_t sampleCount_ = 0;
  const void* handle_ = nullptr;
  std::string hostMachine_;
  bool asked_ = false;
  std::uint64_t lastCap_ = 0;
  bool measuring_ = false;
  std::uint32_t drawCap_ = 0;
  std::uint32_t firstRung_ = 0;
  std::uint32_t lastRung_ = 0;
  std::shared_ptr<std::atomic<double>> frameMs_ = std::make_shared<std::atomic<double>>(0.0);
};

// A size of about `pixels` pixels with the given size's aspect: each side scaled by the square root of the
// ratio, floored, at least 1.
PixelSize scaledToPixels(PixelSize size, std::uint64_t pixels);

}  // namespace lum
