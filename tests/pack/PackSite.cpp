/*
 * Sets up a local HTTPS pack site for the tests. makeCertificates shells out to openssl for a CA
 * and two leaves, and make_pack.py fills the site folder. pack_server.py then runs as a child
 * process, serving that folder with the chosen leaf and writing its port to a file that the
 * constructor polls. If any step fails the port stays 0, so callers must check ready() before
 * using an address; closedPort supplies a loopback port with no listener for refusal tests.
 */
#include "PackSite.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace lum::testing {
namespace {

// The system's own Python (the package list installs it), not a per-user shim that is slow to start.
const std::string python = "/usr/bin/python3";

// Single quotes keep spaces in temporary paths from splitting shell words.
std::string quoted(const std::string& path) { return "'" + path + "'"; }

// All output is thrown away, and only a zero exit status counts as success.
bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// A certificate authority and two leaves it signed: one for the address 127.0.0.1, one for "localhost" only.
bool makeCertificates(const TempFolder& files) {
  const std::string ca = quoted(files.file("ca"));
  // The CA is self-signed, with a P-256 key, no passphrase and two days' validity, and is written
  // as ca.key and ca.pem.
  if (!run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj /CN=pack-test-ca -keyout " + ca + ".key -out " +
           ca + ".pem")) {
    return false;
  }
  for (const auto& [name, subject] : {std::pair{"ip", "IP:127.0.0.1"}, std::pair{"localhost", "DNS:localhost"}}) {
    const std::string leaf = quoted(files.file(name));
    const std::string extension = quoted(files.file(std::string(name) + ".ext"));
    writeFile(files.file(std::string(name) + ".ext"), std::string("subjectAltName=") + subject + "\n");
    // A key and a signing request come first, then the CA signs the request. -CAcreateserial makes
    // the serial file that the signing needs.
    if (!run("openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=pack-test -keyout " + leaf + ".key -out " + leaf +
             ".csr") ||
        !run("openssl x509 -req -days 2 -in " + leaf + ".csr -CA " + ca + ".pem -CAkey " + ca +
             ".key -CAcreateserial -extfile " + extension + " -out " + leaf + ".pem")) {
      return false;
    }
  }
  return true;
}

}  // namespace

// caFile_ can use files_ here because files_ is declared first and so is constructed first.
PackSite::PackSite(const std::string& leaf) : caFile_(files_.file("ca.pem")) {
  // The site is on this computer: no proxy may stand between.
  ::setenv("no_proxy", "127.0.0.1,localhost", 1);
  ::setenv("NO_PROXY", "127.0.0.1,localhost", 1);
  const std::string scripts = buildFolder() + "/tests/";
  if (!makeCertificates(files_) ||
      !run(python + " " + quoted(scripts + "make_pack.py") + " " + quoted(files_.file("site")))) {
    return;
  }
  // The server gets the site folder, the chosen leaf's certificate and key, a file to write its
  // port to and a file to log requests in.
  server_ = std::make_unique<ChildProcess>(
      python,
      std::vector<std::string>{scripts + "pack_server.py", files_.file("site"), files_.file(leaf + ".pem"),
                               files_.file(leaf + ".key"), files_.file("port"), files_.file("requests.txt")},
      std::map<std::string, std::optional<std::string>>{});
  // Waits up to 1200 × 25 ms, about 30 seconds, for the port file. An empty or non-numeric file
  // reads as 0, and the loop keeps waiting.
  for (int wait = 0; wait < 1200 && port_ == 0; ++wait) {
    const std::string port = readFile(files_.file("port"));
    if (!port.empty()) port_ = std::atoi(port.c_str());
    if (port_ == 0) ::usleep(25000);
  }
}

std::string PackSite::url(const std::string& knobs, const std::string& file) const {
  // The knobs form the first path segment, ahead of the file name.
  return "https://127.0.0.1:" + std::to_string(port_) + "/" + knobs + "/" + file;
}

std::string PackSite::listUrl(const std::string& knobs) const { return url(knobs, "Sonorelume-Linux-Wide-Pack.txt"); }

std::string PackSite::zipUrl(const std::string& knobs) const { return url(knobs, "Sonorelume-Linux-Wide-Pack.zip"); }

int closedPort() {
  // Binding port 0 on loopback lets the system pick a free port, and closing the socket right
  // after leaves nothing listening on it.
  const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(probe);
  return ntohs(address.sin_port);
}

}  // namespace lum::testing
