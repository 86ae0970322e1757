#pragma once
// One HTTP or HTTPS GET over the system's transfer library, on the calling thread. It follows no redirect and
// never treats a status as an error: the caller judges the answer's head before any body byte is read, then
// takes the body piece by piece. Certificates are always verified (against the system's store, or a given CA
// file); the transfer library's proxy variables are honoured.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lum::os {

struct WebRequest {
  std::string url;
  std::string agent;
  std::uint64_t rangeFrom = 0;   // when not 0, asks for the bytes from here to the end
  std::string caFile;            // when not empty, the only certificates trusted
  long connectMilliseconds = 30000;  // resolving and the secure handshake included
  long quietSeconds = 60;        // the transfer fails when less than one byte comes in this long
};

// The final head of an answer: its status and its header lines, names as sent.
struct WebHead {
  int status = 0;
  std::vector<std::pair<std::string, std::string>> headers;

  // The value of the first header of that name, matched without regard to case.
  std::optional<std::string> header(std::string_view name) const;
};

struct WebResult {
  bool reached = false;      // a head came
  int status = 0;
  bool headRefused = false;  // the head callback refused the body
  bool bodyRefused = false;  // the body callback refused a piece
  bool bodyFailed = false;   // the body broke off (a read failure or fewer bytes than announced)
  bool quietTooLong = false; // the transfer ended because nothing came in the quiet time
};

using WebHeadCheck = std::function<bool(const WebHead&)>;
using WebBodySink = std::function<bool(std::span<const std::byte>)>;

// Fetches the request; `onHead` is called once, with the final head, before any body byte; `onBody` with each
// piece of the body. Both run on the calling thread before the call returns.
WebResult fetchWeb(const WebRequest& request, const WebHeadCheck& onHead, const WebBodySink& onBody);

}  // namespace lum::os
