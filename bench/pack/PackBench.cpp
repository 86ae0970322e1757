// What the pack job's three heavy steps cost, in MB/s: bringing 256 MB over loopback through the pack source
// (plain HTTP from a small server in this program, so the secure channel's cost is not in it), hashing 256 MB
// with SHA-256, and inflating 64 MB of picture-like data deflated at zlib's default level. Each row is the
// median of five runs.
#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "os/Sha256.h"
#include "pack/PackSource.h"
#include "win/Inflate.h"

namespace {

// Sizes in bytes, while rates divide by 1e6: 256u << 20 is 268,435,456 bytes, so it counts as
// about 268 MB.
constexpr std::size_t downloadBytes = 256u << 20;
constexpr std::size_t hashBytes = 256u << 20;
constexpr std::size_t inflateBytes = 64u << 20;
constexpr int rounds = 5;

// The monotonic clock, so a change of the wall clock during a round cannot skew a rate.
double secondsNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Runs the step `rounds` times, turns each run into MB/s as bytes / 1e6 / seconds, sorts the rates
// and returns the middle one (index 2 of 5). For example, rates of 400, 410, 420, 430 and 900 give
// 420, so one odd round moves nothing.
template <typename Step>
double medianRate(std::size_t bytes, Step step) {
  std::vector<double> rates;
  for (int round = 0; round < rounds; ++round) {
    const double start = secondsNow();
    step();
    rates.push_back(static_cast<double>(bytes) / 1e6 / (secondsNow() - start));
  }
  std::sort(rates.begin(), rates.end());
  return rates[rounds / 2];
}

// Rows of smooth gradients with a little grain, as the wide pictures' bytes are.
std::vector<unsigned char> pictureLike(std::size_t size) {
  std::vector<unsigned char> bytes(size);
  std::uint32_t noise = 2463534242u;
  // The three shift-xor steps advance the pseudo-random state once per byte. Each group of four
  // bytes shares one gradient step: for at = 8532 the step is 2133, giving 2133 * 255 / 4266 =
  // 127, plus grain of 0 to 3 from the state's low two bits.
  for (std::size_t at = 0; at < size; ++at) {
    noise ^= noise << 13;
    noise ^= noise >> 17;
    noise ^= noise << 5;
    bytes[at] = static_cast<unsigned char>((at / 4 % 4266) * 255 / 4266 + (noise & 3));
  }
  return bytes;
}

// Answers every connection with a 200 carrying `bytes` zero bytes, until the listening socket is closed.
class LoopbackServer {
 public:
  explicit LoopbackServer(std::size_t bytes) : bytes_(bytes) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port is left zero so the kernel chooses a free one; getsockname reads it back into
    // `address`.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::listen(listener_, 4);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // The thread starts only after the socket listens and port_ is known, so a client that
    // connects right after construction finds it.
    thread_ = std::thread([this] { serve(); });
  }
  // Shutting the listener down makes the blocked accept fail, so serve returns and the join can
  // finish.
  ~LoopbackServer() {
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    thread_.join();
  }
  int port() const { return port_; }

 private:
  void serve() {
    const std::vector<char> block(1u << 20, '\0');
    for (;;) {
      const int client = ::accept(listener_, nullptr, nullptr);
      if (client < 0) return;
      char request[4096];
      std::size_t got = 0;
      // Reads until the blank line ending the headers, a full buffer, or a closed or failed
      // receive; the request's content is never looked at. Searching the whole received text each
      // time finds a "\r\n\r\n" split across two receives.
      while (got < sizeof(request)) {
        const ssize_t now = ::recv(client, request + got, sizeof(request) - got, 0);
        if (now <= 0) break;
        got += static_cast<std::size_t>(now);
        if (std::string_view(request, got).find("\r\n\r\n") != std::string_view::npos) break;
      }
      const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(bytes_) +
                               "\r\nConnection: close\r\n\r\n";
      // MSG_NOSIGNAL turns a client that hung up into a failed send instead of SIGPIPE ending the
      // program; a head sent only in part counts as a failure.
      bool sent = ::send(client, head.data(), head.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(head.size());
      // A short send subtracts only what went, and the loop stops at the first failure; 256 MiB
      // takes at least 256 sends of the 1 MiB block.
      for (std::size_t left = bytes_; sent && left > 0;) {
        const ssize_t now = ::send(client, block.data(), std::min(left, block.size()), MSG_NOSIGNAL);
        sent = now > 0;
        if (sent) left -= static_cast<std::size_t>(now);
      }
      ::close(client);
    }
  }

  std::size_t bytes_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace

int main() {
  std::printf("%-34s %10s\n", "step", "MB/s");

  // Declared before the source, so the source is destroyed first and the server outlives every
  // fetch.
  LoopbackServer server(downloadBytes);
  const auto source = lum::win::makeWinHttpSource("Sonorelume/3.4.0", {});
  const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/pack.zip";
  std::size_t came = 0;
  const double download = medianRate(downloadBytes, [&] {
    // Reset each round, so `came` holds only the last round's byte count, which is all that
    // "(short)" reports on.
    came = 0;
    source->fetchRange(url, 0, [](const lum::win::PackRangeHead&) { return true; },
                       [&](std::span<const std::byte> piece) {
                         came += piece.size();
                         return true;
                       });
  });
  std::printf("%-34s %10.0f%s\n", "download over loopback (HTTP)", download, came == downloadBytes ? "" : "  (short)");

  const std::vector<unsigned char> hashed = pictureLike(hashBytes);
  const double hashing = medianRate(hashBytes, [&] {
    lum::os::Sha256 sha;
    // Pieces of 4 MiB; 256 MiB is exactly 64 of them, and the min only matters for a size that
    // does not divide evenly.
    for (std::size_t at = 0; at < hashed.size(); at += 4u << 20) {
      sha.add(std::as_bytes(std::span(hashed.data() + at, std::min<std::size_t>(4u << 20, hashed.size() - at))));
    }
    sha.finish();
  });
  std::printf("%-34s %10.0f\n", "SHA-256 in 4 MiB pieces", hashing);

  const std::vector<unsigned char> plain = pictureLike(inflateBytes);
  // compressBound is the worst-case deflated size, so the single Z_FINISH call has room to finish.
  std::vector<unsigned char> packed(compressBound(plain.size()));
  z_stream stream{};
  // Window bits of -15 give raw deflate with no zlib header or trailer, the form inflateRaw is
  // handed.
  deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  stream.next_in = const_cast<unsigned char*>(plain.data());
  stream.avail_in = static_cast<uInt>(plain.size());
  stream.next_out = packed.data();
  stream.avail_out = static_cast<uInt>(packed.size());
  deflate(&stream, Z_FINISH);
  // Trimmed to the bytes deflate wrote, so inflation sees only real data.
  packed.resize(stream.total_out);
  deflateEnd(&stream);
  std::vector<unsigned char> out(plain.size());
  bool same = true;
  const double inflating = medianRate(inflateBytes, [&] {
    // The inflate is written before `&& same`, so it still runs, and is still timed, in every
    // round after a failed one.
    same = lum::inflateRaw(packed.data(), packed.size(), out.data(), out.size()) && same;
  });
  // Only the last round's output is compared with the original.
  same = same && out == plain;
  std::printf("%-34s %10.0f%s\n", "inflate (output bytes)", inflating, same ? "" : "  (wrong)");
  return 0;
}
