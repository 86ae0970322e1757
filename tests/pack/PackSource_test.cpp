// The HTTPS source against the local site: body limits, the range it asks for, the head it shows and the body
// it hands on.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "PackSite.h"
#include "pack/PackRecords.h"
#include "pack/PackSource.h"

namespace lum::win {
namespace {

using testing::PackSite;

// Holds what one fetchRange call left behind: its result, the body pieces joined together and the
// number of times the head was shown.
struct Fetched {
  PackRangeResult result;
  std::string body;
  int heads = 0;
};

// The head callback's return decides whether the body is read at all. The body callback always
// asks for more, so only the site or the source ends the body.
Fetched fetch(PackSource& source, const std::string& url, std::uint64_t offset, bool readBody = true) {
  Fetched fetched;
  fetched.result = source.fetchRange(
      url, offset,
      [&](const PackRangeHead&) {
        ++fetched.heads;
        return readBody;
      },
      [&](std::span<const std::byte> piece) {
        fetched.body.append(reinterpret_cast<const char*>(piece.data()), piece.size());
        return true;
      });
  return fetched;
}

TEST(PackHttpSource, FetchesTextsWithinTheirLimit) {
  PackSite site;
  ASSERT_TRUE(site.ready());
  testing::writeFile(site.packFile("exact.txt"), std::string(4096, 'a'));
  testing::writeFile(site.packFile("over.txt"), std::string(4097, 'a'));
  // The source trusts the site's throw-away CA file, and {} leaves the default timeouts.
  const auto source = makeWinHttpSource(packAgent, {}, site.caFile());
  // A limit equal to the body's size passes, and one byte more fails while still reporting status
  // 200. A 404 counts as ok with its status, so ok does not mean the file was found.
  const PackText exact = source->fetchText(site.url("plain", "exact.txt"), 4096);
  EXPECT_TRUE(exact.ok);
  EXPECT_EQ(exact.body.size(), 4096u);
  const PackText over = source->fetchText(site.url("plain", "over.txt"), 4096);
  EXPECT_FALSE(over.ok);
  EXPECT_EQ(over.status, 200);
  const PackText missing = source->fetchText(site.url("plain", "missing.txt"), 4096);
  EXPECT_TRUE(missing.ok);
  EXPECT_EQ(missing.status, 404);
  EXPECT_FALSE(source->fetchText("https://127.0.0.1", 4096).ok) << "an address with no path is not reached";
}

// A listener for plain connections on 127.0.0.1 that counts those that came.
class PlainListener {
 public:
  PlainListener() {
    // Port 0 lets the system pick a port. port_ stays 0 unless bind, listen with a backlog of 4
    // and getsockname all succeed.
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), length) == 0 && ::listen(socket_, 4) == 0 &&
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      port_ = ntohs(address.sin_port);
    }
  }
  ~PlainListener() { ::close(socket_); }

  int port() const { return port_; }
  // The connections waiting to be accepted now, each closed at once.
  int came() {
    int count = 0;
    // A zero timeout makes poll report only connections already queued, so counting never waits.
    pollfd waiting{socket_, POLLIN, 0};
    while (::poll(&waiting, 1, 0) == 1) {
      ::close(::accept(socket_, nullptr, nullptr));
      ++count;
    }
    return count;
  }

 private:
  int socket_ = -1;
  int port_ = 0;
};

// A plain address is never asked: nothing goes to the site over it.
TEST(PackHttpSource, AsksNothingOverAPlainAddress) {
  PlainListener listener;
  ASSERT_NE(listener.port(), 0);
  // Short timeouts keep the test from hanging if the source tries the plain address, and no CA
  // file is given.
  PackTimeouts quick;
  quick.connect = 2000;
  quick.receive = 1000;
  const auto source = makeWinHttpSource(packAgent, quick);
  const std::string plain = "http://127.0.0.1:" + std::to_string(listener.port());
  EXPECT_FALSE(source->fetchText(plain + "/plain/Sonorelume-Linux-Wide-Pack.txt", 4096).ok);
  const Fetched archive = fetch(*source, plain + "/plain/Sonorelume-Linux-Wide-Pack.zip", 0);
  // A range fetch over http must fail before any head is shown, and the listener must have had no
  // connection at all.
  EXPECT_FALSE(archive.result.reached);
  EXPECT_EQ(archive.heads, 0);
  EXPECT_EQ(listener.came(), 0) << "a plain connection was made";
}

TEST(PackHttpSource, AsksForARangeOnlyFromAnOffset) {
  PackSite site;
  ASSERT_TRUE(site.ready());
  const std::string archive = testing::readFile(site.packFile("Sonorelume-Linux-Wide-Pack.zip"));
  const auto source = makeWinHttpSource(packAgent, {}, site.caFile());

  // From offset 0 no Range header is sent, so the log shows "-", and the whole archive comes with
  // status 200.
  const Fetched whole = fetch(*source, site.zipUrl(), 0);
  EXPECT_EQ(whole.result.head.status, 200);
  EXPECT_EQ(whole.result.head.total, archive.size());
  EXPECT_FALSE(whole.result.cutShort);
  EXPECT_TRUE(whole.body == archive);

  // From offset 1000 the request asks for "bytes=1000-", and the 206 head reports that start and
  // the archive's full total.
  const Fetched tail = fetch(*source, site.zipUrl(), 1000);
  EXPECT_EQ(tail.result.head.status, 206);
  EXPECT_EQ(tail.result.head.start, 1000);
  EXPECT_EQ(tail.result.head.total, archive.size());
  EXPECT_TRUE(tail.body == archive.substr(1000));

  // An offset equal to the size is past the last byte, giving status 416 and start 0, yet the
  // total is still known.
  const Fetched past = fetch(*source, site.zipUrl(), archive.size());
  EXPECT_EQ(past.result.head.status, 416);
  EXPECT_EQ(past.result.head.start, 0);
  EXPECT_EQ(past.result.head.total, archive.size());

  // The site logs path, Range and User-Agent on one line per request, so each search checks both a
  // request's range and the agent string.
  const std::string requests = site.requests();
  EXPECT_NE(requests.find(".zip - Sonorelume/3.4.0\n"), std::string::npos) << requests;
  EXPECT_NE(requests.find(".zip bytes=1000- Sonorelume/3.4.0\n"), std::string::npos) << requests;
}

TEST(PackHttpSource, ShowsTheHeadBeforeAnyBodyAndMarksACutBody) {
  PackSite site;
  ASSERT_TRUE(site.ready());
  const auto source = makeWinHttpSource(packAgent, {}, site.caFile());
  // When the head is refused, it is shown once and no body arrives, and the refusal counts as
  // neither cut short nor stopped.
  const Fetched refused = fetch(*source, site.zipUrl(), 0, false);
  EXPECT_EQ(refused.heads, 1);
  EXPECT_TRUE(refused.body.empty());
  EXPECT_FALSE(refused.result.cutShort);
  EXPECT_FALSE(refused.result.stopped);

  // The "cut100000" knob makes the site end the body after 100000 bytes, so the result is reached
  // but cutShort.
  const Fetched cut = fetch(*source, site.zipUrl("cut100000"), 0);
  EXPECT_TRUE(cut.result.reached);
  EXPECT_TRUE(cut.result.cutShort);
  EXPECT_EQ(cut.body.size(), 100000u);

  // A body callback that returns false marks the fetch stopped, which is kept apart from a cut.
  const PackRangeResult stopped = source->fetchRange(
      site.zipUrl(), 0, [](const PackRangeHead&) { return true; }, [](std::span<const std::byte>) { return false; });
  EXPECT_TRUE(stopped.stopped);
  EXPECT_FALSE(stopped.cutShort);

  // A 503 head carries no range, so its start and total are both 0.
  const Fetched fault = fetch(*source, site.zipUrl("zip503"), 0);
  EXPECT_EQ(fault.result.head.status, 503);
  EXPECT_EQ(fault.result.head.start, 0);
  EXPECT_EQ(fault.result.head.total, 0u);
}

}  // namespace
}  // namespace lum::win
