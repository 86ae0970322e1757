#pragma once
// Keeps a bake's finished pictures on disk and takes them up again into a bake on a later run. A keeper in keep
// mode reads the film back after a frame and writes it on a thread of its own (or at once in a frame it runs
// itself); any open keeper finds the file for a key, checks it, and uploads it when it holds more rays a pixel.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "rays/FilmSize.h"
#include "rays/KeptFile.h"
#include "rays/KeptKey.h"
#include "rays/RaysBake.h"

namespace lum {

struct KeptJob;

class RaysKeeper {
 public:
  // Shared between a keeper and its writers, which may outlive it.
  struct Keeping {
    std::mutex mutex;
    std::condition_variable done;
    std::int32_t inFlight = 0;
    std::uint64_t kept = 0;
    std::uint64_t bytesKept = 0;
    std::uint64_t failed = 0;
  };

  // The owner's record of one picture.
  struct Kept {
    std::uint64_t passes = 0;
    bool pending = false;
    std::uint32_t triedWidth = 0;
    std::uint32_t triedHeight = 0;
  };

  const void* device = nullptr;
  const void* queue = nullptr;
  std::string folder;
  std::string name;
  std::shared_ptr<Keeping> keeping = std::make_shared<Keeping>();
  std::uint64_t notTakenUp = 0;
  std::uint64_t outdated = 0;
  bool keepMode = false;

  void open(const void* device, const void* queue, std::string folder, std::string name, bool keepMode);
  bool isOpen() const;
  bool canTakeUp() const;
  std::string pathFor(const RaysKeptKey& key, const RaysSize& size) const;
  static bool headerFits(const std::string& path, const RaysKeptKey& key);
  static int checkHeader(const KeptHeader& header, std::uint64_t fileSize, const RaysKeptKey& key);

  bool takeUp(RaysBake& bake, Kept& kept, const RaysKeptKey& key, const RaysSize& size, FramePasses& passes);
  void keep(RaysBake& bake, Kept& kept, const RaysKeptKey& key, const RaysSize& size, FramePasses& passes);
  void keepNow(RaysBake& bake, Kept& kept, const RaysKeptKey& key, const RaysSize& size, RenderDevice& renderDevice);
  static void writeKept(KeptJob& job);

  bool isKeeping() const;
  void waitForKeepings(double seconds) const;
  std::uint64_t keptCount() const;
  std::uint64_t keptBytes() const;
  std::uint64_t failedCount() const;

 private:
  bool mayKeep(const RaysBake& bake, const RaysKeptKey& key) const;
  KeptJob jobFor(const RaysBake& bake, const RaysKeptKey& key, const RaysSize& size, bool counted) const;
};

// One keeping handed to a writer.
struct KeptJob {
  std::shared_ptr<PixelsBack> readBack;
  RaysKeptKey key;
  RaysProgress progress;
  std::string folder;
  std::string sizeTag;
  std::string path;
  std::string name;
  bool counted = false;
  bool halfFilm = false;
  std::shared_ptr<RaysKeeper::Keeping> keeping;
};

}  // namespace lum
