#pragma once
// Where the pack job reaches the download server: a small text fetched whole, and the archive fetched from a
// byte offset on, its head judged before any body byte and its body handed to a sink piece by piece.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace lum::win {

struct PackText {
  bool ok = false;  // a response came and its whole body was read within the limit
  std::int32_t status = 0;
  std::string body;
  bool circled = false;  // the site answered only with redirects, more of them than are followed
};

struct PackRangeHead {
  std::int32_t status = 0;
  std::int64_t start = 0;   // -1 when a 206 or 416 answer has no understandable Content-Range
  std::uint64_t total = 0;  // 0 when not known
};

struct PackRangeResult {
  bool reached = false;
  PackRangeHead head;
  bool cutShort = false;  // the body broke off, or ended before the bytes the head announced
  bool stopped = false;   // the sink refused a piece
  bool stalled = false;   // the body stopped coming: nothing came in the receiving time
  bool circled = false;   // the site answered only with redirects, more of them than are followed
};

using PackHeadCheck = std::function<bool(const PackRangeHead&)>;
using PackSink = std::function<bool(std::span<const std::byte>)>;

class PackSource {
 public:
  virtual ~PackSource() = default;
  virtual PackText fetchText(std::string_view url, std::size_t limit) = 0;
  virtual PackRangeResult fetchRange(std::string_view url, std::uint64_t offset, const PackHeadCheck& headCheck,
                                     const PackSink& sink) = 0;
};

// In milliseconds: name resolution, connection, sending, receiving. Resolving, connecting and the secure
// handshake share the connection's time; receiving fails when not one byte comes in its time.
struct PackTimeouts {
  std::int32_t resolve = 30000;
  std::int32_t connect = 30000;
  std::int32_t send = 30000;
  std::int32_t receive = 60000;
};

// The source over the network. `caFile`, when given, is the only certificate authority trusted; otherwise the
// system's store is. Only "https://" addresses are asked: a plain one is not reached. Redirects are followed by
// hand, at most ten, each to an "https://" address.
std::unique_ptr<PackSource> makeWinHttpSource(std::string_view agent, const PackTimeouts& timeouts,
                                              std::string caFile = {});

}  // namespace lum::win
