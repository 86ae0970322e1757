/*
 * Runs one GET through libcurl's easy interface on the calling thread. fetchWeb sets up a handle
 * and points the header and body callbacks at one Transfer record on its own stack. Header lines
 * are gathered into a WebHead until the blank line that ends a head whose status is not 1xx; the
 * caller's head check then decides whether any body is taken. Body pieces go straight to the
 * caller's sink. The callbacks record refusals in the result, and fetchWeb completes it from
 * libcurl's return code.
 */
#include "os/WebFetch.h"

#include <curl/curl.h>
#include <strings.h>

#include <memory>
#include <mutex>

namespace lum::os {
namespace {

// The library's global set-up runs once; it is never undone, since a detached download may still be running
// when the program ends.
void initialiseOnce() {
  static std::once_flag once;
  // call_once makes threads that start fetches together wait for a single set-up rather than run
  // it twice.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Strips spaces and tabs from the front, and also CR and LF from the back, since each header line
// arrives with its line ending: "  text/html\r\n" gives "text/html".
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

// Shared by both callbacks through libcurl's user pointer. The two callback pointers refer to the
// caller's functions, which outlive the perform call. headDone stays set once the final head is
// judged.
struct Transfer {
  const WebHeadCheck* onHead;
  const WebBodySink* onBody;
  WebHead head;
  WebResult result;
  bool headDone = false;
};

// A status line starts a head (an interim 1xx head is dropped when the next one starts); the empty line ends
// it. The head check runs at the end of the final head, before the library hands over any body byte.
std::size_t takeHeaderLine(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  const std::string_view line(data, length);
  // Header lines after the final head are passed over, so the head the check saw is never changed.
  if (transfer.headDone) return length;
  if (line.rfind("HTTP/", 0) == 0) {
    // A new status line starts an empty head, which drops an interim head's headers.
    transfer.head = {};
    const std::size_t space = line.find(' ');
    if (space != std::string_view::npos) {
      int status = 0;
      // Reads the digits after the first space and stops at the first non-digit, so "HTTP/1.1 206
      // Partial" gives 206. The break above 999 keeps a long digit run from overflowing int.
      for (std::size_t at = space + 1; at < line.size() && line[at] >= '0' && line[at] <= '9'; ++at) {
        status = status * 10 + (line[at] - '0');
        if (status > 999) break;
      }
      transfer.head.status = status;
    }
    return length;
  }
  const std::string_view content = trimmed(line);
  if (!content.empty()) {
    const std::size_t colon = content.find(':');
    if (colon != std::string_view::npos) {
      // A line without a colon is dropped. The name is kept as sent and the value is trimmed:
      // "Content-Length:  42\r\n" gives ("Content-Length", "42").
      transfer.head.headers.emplace_back(std::string(content.substr(0, colon)),
                                         std::string(trimmed(content.substr(colon + 1))));
    }
    return length;
  }
  // The blank line after a 1xx head, such as 100, is not the end of the answer; the next status
  // line starts again.
  if (transfer.head.status >= 100 && transfer.head.status < 200) return length;
  transfer.headDone = true;
  transfer.result.reached = true;
  transfer.result.status = transfer.head.status;
  if (!(*transfer.onHead)(transfer.head)) {
    transfer.result.headRefused = true;
    // Returning fewer bytes than given makes libcurl abort with a write error, so no body byte
    // reaches onBody.
    return 0;
  }
  return length;
}

std::size_t takeBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  if (!(*transfer.onBody)(std::span(reinterpret_cast<const std::byte*>(data), length))) {
    transfer.result.bodyRefused = true;
    // Ends the transfer. libcurl delivers every header before the body, so the head check has
    // already run by this point.
    return CURL_WRITEFUNC_ERROR;
  }
  return length;
}

struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

std::optional<std::string> WebHead::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    // Equal lengths are checked first, so strncasecmp over name.size() compares the whole names.
    if (key.size() == name.size() && ::strncasecmp(key.data(), name.data(), name.size()) == 0) return value;
  }
  return std::nullopt;
}

WebResult fetchWeb(const WebRequest& request, const WebHeadCheck& onHead, const WebBodySink& onBody) {
  initialiseOnce();
  Transfer transfer{&onHead, &onBody, {}, {}, false};
  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  // If the handle cannot be made, the result is all false, just as for an answer that never came.
  if (!easy) return transfer.result;
  CURL* handle = easy.get();
  std::unique_ptr<curl_slist, ListDeleter> headers;
  // A rangeFrom of 0 sends no Range header and asks for the whole body; 1000 sends "Range:
  // bytes=1000-".
  if (request.rangeFrom != 0) {
    const std::string range = "Range: bytes=" + std::to_string(request.rangeFrom) + "-";
    headers.reset(curl_slist_append(nullptr, range.c_str()));
    if (!headers) return transfer.result;
  }
  curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  // Redirects come back as they are, and the caller decides whether to follow them.
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
  // Statuses of 400 and up still pass their head and body through the callbacks.
  curl_easy_setopt(handle, CURLOPT_FAILONERROR, 0L);
  // A proxy's answer to the tunnel request is not the site's head.
  curl_easy_setopt(handle, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!request.caFile.empty()) curl_easy_setopt(handle, CURLOPT_CAINFO, request.caFile.c_str());
  if (!request.agent.empty()) curl_easy_setopt(handle, CURLOPT_USERAGENT, request.agent.c_str());
  if (headers) curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, request.connectMilliseconds);
  // libcurl aborts with CURLE_OPERATION_TIMEDOUT when the average speed stays under this many
  // bytes per second for LOW_SPEED_TIME seconds.
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, request.quietSeconds);
  // Asks for a 1 MiB receive buffer, which sets the largest piece a single onBody call gets.
  curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, 1L << 20);
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, takeHeaderLine);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, takeBody);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
  const CURLcode code = curl_easy_perform(handle);
  // A failed transfer counts as a broken body only after a head came and neither callback refused.
  // A refusal also makes perform fail, but that stop was the caller's own choice.
  if (transfer.result.reached && !transfer.result.headRefused && !transfer.result.bodyRefused && code != CURLE_OK) {
    transfer.result.bodyFailed = true;
  }
  transfer.result.quietTooLong = code == CURLE_OPERATION_TIMEDOUT;
  return transfer.result;
}

}  // namespace lum::os
