// Download addresses and the two answer headers the source reads.
#include "pack/PackUrl.h"

#include <gtest/gtest.h>

namespace lum::win {
namespace {

// Each row gives an address, whether parsePackUrl should accept it, and for accepted rows the
// parts it should yield; refused rows give only the address and false and keep the empty defaults.
struct UrlCase {
  const char* url;
  bool valid;
  bool secure = false;
  const char* host = "";
  int port = 0;
  const char* path = "";
};

// The refused rows cover a missing path, an empty host or port, any scheme but lowercase http or
// https, ports outside 1 to 65535, an underscore or a user part in the host, and a port written
// with leading zeros even though its value is 443.
TEST(PackUrls, AreTakenApartOrRefused) {
  const UrlCase cases[] = {
      {"https://downloads.example.net/", true, true, "downloads.example.net", 443, "/"},
      {"http://a-b.c:8080/x/y?z=1", true, false, "a-b.c", 8080, "/x/y?z=1"},
      {"https://127.0.0.1:65535/p", true, true, "127.0.0.1", 65535, "/p"},
      {"https://host:1/p", true, true, "host", 1, "/p"},
      {"https://host", false},
      {"https:///path", false},
      {"https://", false},
      {"ftp://host/path", false},
      {"HTTPS://host/path", false},
      {"https://host:0/p", false},
      {"https://host:65536/p", false},
      {"https://:443/p", false},
      {"https://host:/p", false},
      {"https://host:44a/p", false},
      {"https://ho_st/p", false},
      {"https://user@host/p", false},
      {"https://host:00000000000000000443/p", false},
  };
  for (const UrlCase& test : cases) {
    const auto url = parsePackUrl(test.url);
    // ASSERT ends the whole test at the first wrong acceptance, so later rows are not checked
    // until it passes; an unaccepted address must not be dereferenced below.
    ASSERT_EQ(url.has_value(), test.valid) << test.url;
    if (!url) continue;
    EXPECT_EQ(url->secure, test.secure) << test.url;
    EXPECT_EQ(url->host, test.host) << test.url;
    EXPECT_EQ(url->port, test.port) << test.url;
    EXPECT_EQ(url->path, test.path) << test.url;
    EXPECT_EQ(parsePackUrl(packUrlText(*url))->path, test.path) << "put back together: " << test.url;
  }
}

struct RangeCase {
  const char* text;
  bool valid;
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  std::uint64_t total = 0;
  bool hasRange = false;
};

// Accepted headers may carry leading blanks and tabs and a trailing carriage return; refused ones
// include last before first, an unknown total, last reaching the total (100-1000/1000), a doubled
// space, "Bytes" in capitals, trailing text, a missing last, and a twenty-digit total.
TEST(PackContentRanges, AreTakenApartOrRefused) {
  const RangeCase cases[] = {
      {"bytes 100-199/1000", true, 100, 199, 1000, true},
      {" \tbytes 0-0/1\r", true, 0, 0, 1, true},
      {"bytes */1000", true, 0, 0, 1000, false},
      {"bytes 200-100/1000", false},
      {"bytes 100-199/*", false},
      {"bytes 100-1000/1000", false},
      {"bytes /1000", false},
      {"bytes  100-199/1000", false},
      {"Bytes 100-199/1000", false},
      {"bytes 100-199/1000 x", false},
      {"bytes 100-/1000", false},
      {"bytes 100-199/12345678901234567890", false},
  };
  for (const RangeCase& test : cases) {
    const auto range = parseContentRange(test.text);
    ASSERT_EQ(range.has_value(), test.valid) << test.text;
    if (!range) continue;
    EXPECT_EQ(range->first, test.first) << test.text;
    EXPECT_EQ(range->last, test.last) << test.text;
    EXPECT_EQ(range->total, test.total) << test.text;
    EXPECT_EQ(range->hasRange, test.hasRange) << test.text;
  }
}

// parseContentLength gives an optional, so comparing with 0u passes only when "0" yields a present
// zero, while EXPECT_FALSE checks that no value came back for empty, non-digit, signed or 23-digit
// input.
TEST(PackContentLengths, AreDigitsBelowTwoToThe58) {
  EXPECT_EQ(parseContentLength("0"), 0u);
  EXPECT_EQ(parseContentLength("2501271"), 2501271u);
  EXPECT_FALSE(parseContentLength(""));
  EXPECT_FALSE(parseContentLength("12a"));
  EXPECT_FALSE(parseContentLength("-1"));
  EXPECT_FALSE(parseContentLength("99999999999999999999999"));
}

}  // namespace
}  // namespace lum::win
