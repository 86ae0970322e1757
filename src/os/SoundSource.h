#pragma once
// The loopback of the computer's sound output: what the capture thread needs of the sound server. It connects
// to the server, follows which output is the default and which go away, opens a recording of the default
// output's monitor in that output's own rate and channel layout, and hands out its packets one at a time.
// The capture logic uses only this interface, so tests drive it with a scripted source.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lum::os {

// Why a sound request failed; our own codes, kept in the capture's status and named by soundErrorText.
enum class SoundError : int32_t {
  none = 0,
  noOutput = 1,        // there is no default output to listen to
  outputTaken = 2,     // another program holds the output for itself
  serverDown = 3,      // no sound server answers
  outputGone = 4,      // the output went away while it was being opened or heard
  accessDenied = 5,    // the server refused us
  formatRefused = 6,   // the output's format is not one the program reads
  requestFailed = 7,   // the server failed a request for another reason
};

// The sentence that names what failed, such as "no sound server answers".
const char* soundErrorText(int32_t code);

// Server news: the default output changed (its identifier, empty when there is none), or an output went away.
// Called on the server's own thread.
class SoundNews {
 public:
  virtual ~SoundNews() = default;
  virtual void defaultChanged(const std::string& device) = 0;
  virtual void deviceGone(const std::string& device) = 0;
};

// One packet of the open stream: `frames` frames at `data`, or that many frames of silence when `silent`.
struct SoundPacket {
  const std::byte* data = nullptr;
  uint32_t frames = 0;
  bool silent = false;
};

// The shape of an open stream, in frames.
struct StreamSizes {
  uint32_t bufferFrames = 0;    // what the stream's buffer holds
  uint32_t fragmentFrames = 0;  // what the server sends at a time (0 when unknown)
};

class LoopbackSource {
 public:
  virtual ~LoopbackSource() = default;

  // Connects to the sound server; the connection is made again by `describeDefault` when the server went away.
  virtual SoundError connect() = 0;
  // Sends server news to `news` (which outlives the watch) until `unwatch`; false when the server refuses.
  virtual bool watch(SoundNews* news) = 0;
  virtual void unwatch() = 0;
  virtual void disconnect() = 0;

  // The default output's identifier and the wave-format description (18 bytes, or 40 in the extensible form)
  // of the samples a recording of it would deliver.
  virtual SoundError describeDefault(std::string& device, std::vector<std::byte>& description) = 0;
  // Starts recording the output described last. `sizes` receives the frames the stream's buffer holds and the
  // frames the server sends at a time.
  virtual SoundError start(StreamSizes& sizes) = 0;
  // Does the server's work on the calling thread for at most `seconds`, returning early when packets arrive,
  // news comes or `wakeUp` is called; false (at once) when the source has no such wait, and its caller waits
  // by other means.
  virtual bool wait(double seconds) = 0;
  // From any thread: ends the current wait early, or the next one when none is under way.
  virtual void wakeUp() = 0;
  // The next packet, or a packet of 0 frames when none waits.
  virtual SoundError nextPacket(SoundPacket& packet) = 0;
  // Gives the packet taken by `nextPacket` back.
  virtual SoundError releasePacket() = 0;
  virtual void close() = 0;
  // The server's own words for the last request that failed ("Connection refused"), empty when that failure
  // was not the server's answer (a wait that timed out, an output that went away).
  virtual std::string failureWords() const = 0;
};

// The PulseAudio client (served by PipeWire too).
std::unique_ptr<LoopbackSource> makePulseLoopback();

// Asks for real-time (else raised) priority for the calling thread; answers what was refused, empty on success.
std::string raiseSoundThreadPriority();

}  // namespace lum::os
