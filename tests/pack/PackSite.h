#pragma once
// A pack download site on 127.0.0.1 for the pack's tests: a throw-away certificate authority, a test pack made
// by Python's zipfile, and Python's threading HTTPS server serving it (pack_server.py tells its knobs).
#include <memory>
#include <string>

#include "testing/ChildProcess.h"
#include "testing/TempFolder.h"

namespace lum::testing {

class PackSite {
 public:
  // `leaf` is "ip" (a certificate for 127.0.0.1) or "localhost" (one for the name "localhost" only).
  explicit PackSite(const std::string& leaf = "ip");

  bool ready() const { return port_ > 0; }
  int port() const { return port_; }
  // The address of a file of the pack under the given knobs ("plain" for none).
  std::string url(const std::string& knobs, const std::string& file) const;
  std::string listUrl(const std::string& knobs = "plain") const;
  std::string zipUrl(const std::string& knobs = "plain") const;
  const std::string& caFile() const { return caFile_; }
  std::string packFile(const std::string& name) const { return files_.file("site/" + name); }
  std::string treeFolder() const { return files_.file("site/tree"); }
  // The requests the site saw, one line each: path, Range header, User-Agent.
  std::string requests() const { return readFile(files_.file("requests.txt")); }

 private:
  TempFolder files_;
  std::string caFile_;
  std::unique_ptr<ChildProcess> server_;
  int port_ = 0;
};

// A port on 127.0.0.1 that nothing listens on.
int closedPort();

}  // namespace lum::testing
