/*
 * Implements PackSource over os::fetchWeb, for secure addresses only. Both fetches go through
 * follow, which sends the request again to each secure redirect target itself. Because of that,
 * the caller's callbacks see only a head that is not followed. fetchText gathers a body up to a
 * limit. fetchRange turns the final head into a PackRangeHead, passes the pieces to the sink and
 * counts them, so that a short body can be told from a complete one.
 */
#include <optional>

#include "os/WebFetch.h"
#include "pack/PackSource.h"
#include "pack/PackUrl.h"

namespace lum::win {
namespace {

// follow allows hops 0 to 10, which is at most eleven requests.
constexpr int mostRedirects = 10;

bool isRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A redirect's target that may be followed: absolute, well formed and secure.
std::optional<std::string> followable(const os::WebHead& head) {
  if (!isRedirect(head.status)) return std::nullopt;
  const auto location = head.header("Location");
  if (!location) return std::nullopt;
  // A Location that parsePackUrl rejects, or that is not secure, is not followed, and the
  // redirect's own head reaches the caller instead.
  const auto url = parsePackUrl(*location);
  if (!url || !url->secure) return std::nullopt;
  return packUrlText(*url);
}

PackRangeHead rangeHead(const os::WebHead& head, std::optional<std::uint64_t>& expected) {
  PackRangeHead range;
  range.status = head.status;
  // Cleared first, so that only a length this head states is later compared with the bytes
  // counted.
  expected.reset();
  // A 200 is the whole body from byte 0, so the total and the expected count are both
  // Content-Length.
  if (head.status == 200) {
    const auto length = head.header("Content-Length");
    if (const auto value = length ? parseContentLength(*length) : std::nullopt) {
      range.total = *value;
      expected = *value;
    }
  } else if (head.status == 206 || head.status == 416) {
    const auto text = head.header("Content-Range");
    if (const auto parts = text ? parseContentRange(*text) : std::nullopt) {
      range.start = static_cast<std::int64_t>(parts->first);
      range.total = parts->total;
      // With first 100 and last 199, the expected count is 199 - 100 + 1 = 100. Without a range
      // part, as a 416 may send, nothing is expected.
      if (parts->hasRange) expected = parts->last - parts->first + 1;
    } else {
      // A start of -1 marks a 206 or 416 whose Content-Range is missing or cannot be parsed.
      range.start = -1;
    }
  }
  return range;
}

class HttpPackSource final : public PackSource {
 public:
  HttpPackSource(std::string agent, const PackTimeouts& timeouts, std::string caFile)
      : agent_(std::move(agent)), timeouts_(timeouts), caFile_(std::move(caFile)) {}

  PackText fetchText(std::string_view url, std::size_t limit) override {
    PackText text;
    bool circled = false;
    const auto result = follow(url, 0, circled, [](const os::WebHead&) { return true; },
                               [&](std::span<const std::byte> piece) {
                                 text.body.append(reinterpret_cast<const char*>(piece.data()), piece.size());
                                 // Returning false once the body passes the limit ends the
                                 // transfer; the piece that crossed the limit stays in the body.
                                 return text.body.size() <= limit;
                               });
    text.circled = circled;
    // When no head came, only circled is filled in.
    if (!result.reached) return text;
    text.status = result.status;
    text.ok = !result.bodyFailed && !result.bodyRefused;
    if (text.body.size() > limit) text.ok = false;
    return text;
  }

  PackRangeResult fetchRange(std::string_view url, std::uint64_t offset, const PackHeadCheck& headCheck,
                             const PackSink& sink) override {
    PackRangeResult range;
    std::optional<std::uint64_t> expected;
    std::uint64_t came = 0;
    bool circled = false;
    const auto result = follow(
        url, offset, circled,
        [&](const os::WebHead& head) {
          range.head = rangeHead(head, expected);
          return headCheck(range.head);
        },
        [&](std::span<const std::byte> piece) {
          if (!sink(piece)) return false;
          // Counts only the pieces the sink accepted.
          came += piece.size();
          return true;
        });
    range.reached = result.reached;
    if (!result.reached) {
      PackRangeResult unreached;
      unreached.circled = circled;
      return unreached;
    }
    range.stopped = result.bodyRefused;
    range.stalled = result.quietTooLong;
    if (!result.headRefused && !result.bodyRefused) {
      // Judged only when nobody refused. A count below the stated length is short even when
      // libcurl reported success: for example, 100 expected and 60 received.
      range.cutShort = result.bodyFailed || (expected && came < *expected);
    }
    return range;
  }

 private:
  // One request, following secure redirects by hand; a redirect that may not be followed is answered as the
  // status it is, and an eleventh hop answers as not reached, `circled` telling why. A plain address is never
  // asked: what came over it could be anyone's.
  os::WebResult follow(std::string_view url, std::uint64_t offset, bool& circled, const os::WebHeadCheck& onHead,
                       const os::WebBodySink& onBody) {
    std::string next(url);
    circled = false;
    for (int hop = 0; hop <= mostRedirects; ++hop) {
      const auto parts = parsePackUrl(next);
      // An address that cannot be parsed or is not secure is never requested; the empty result has
      // reached false and circled false.
      if (!parts || !parts->secure) return {};
      os::WebRequest request;
      request.url = packUrlText(*parts);
      request.agent = agent_;
      request.rangeFrom = offset;
      request.caFile = caFile_;
      request.connectMilliseconds = timeouts_.connect;
      // Milliseconds are rounded up to whole seconds: 1500 gives 2 and 1 gives 1.
      request.quietSeconds = (timeouts_.receive + 999) / 1000;
      std::optional<std::string> target;
      const auto result = os::fetchWeb(
          request,
          [&](const os::WebHead& head) {
            target = followable(head);
            // A redirect head is refused, so its body is never read. That result is discarded and
            // the loop asks the target.
            return target ? false : onHead(head);
          },
          onBody);
      // Not a redirect to follow, so the caller gets this answer as it is.
      if (!target) return result;
      next = *target;
    }
    circled = true;
    return {};
  }

  std::string agent_;
  PackTimeouts timeouts_;
  std::string caFile_;
};

}  // namespace

std::unique_ptr<PackSource> makeWinHttpSource(std::string_view agent, const PackTimeouts& timeouts,
                                              std::string caFile) {
  return std::make_unique<HttpPackSource>(std::string(agent), timeouts, std::move(caFile));
}

}  // namespace lum::win
