"""A pack download site for the pack's tests: HTTPS on 127.0.0.1, serving one folder.

The first path segment names the behaviour the test wants (a comma list of knobs, "plain" for none); the rest
is a file of the folder. Knobs:
  cutN          close the connection after N body bytes of the archive
  norange       answer the archive whole (200), whatever Range asks
  listN / zipN  answer the list / the archive with status N and no body
  stall         send the head of the archive, then nothing
  dribbleN      send N bytes of the archive's body, then nothing (each time it is asked)
  pacedN        send the archive's body in three pieces, N ms apart
  hopsN         redirect N times (to https on 127.0.0.1) before answering
  tohttp        redirect once to the same address over plain http
  wrongsha      serve "wrongsha.txt" as the list
Each request is written to the log file as one line: path, Range header (or "-"), User-Agent.
"""
import http.server
import os
import re
import ssl
import sys
import time

folder, cert, key, port_file, log_file = sys.argv[1:6]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        with open(log_file, "a") as log:
            log.write("%s %s %s\n" % (self.path, self.headers.get("Range", "-"), self.headers.get("User-Agent", "-")))
        parts = self.path.split("/", 2)
        knobs = dict(re.match(r"([a-z]+)(\d*)", k).groups() for k in parts[1].split(",")) if len(parts) == 3 else {}
        name = parts[2] if len(parts) == 3 else ""
        hops = int(knobs.get("hops") or 0)
        if hops > 0:
            rest = parts[1].replace("hops%d" % hops, "hops%d" % (hops - 1))
            return self.redirect("https://127.0.0.1:%d/%s/%s" % (self.server.server_port, rest, name))
        if "tohttp" in knobs:
            return self.redirect("http://127.0.0.1:%d/plain/%s" % (self.server.server_port, name))
        archive = name.endswith(".zip")
        status = knobs.get("zip" if archive else "list")
        if status:
            return self.bare(int(status))
        if name.endswith(".txt") and "wrongsha" in knobs:
            name = "wrongsha.txt"
        path = os.path.join(folder, os.path.basename(name))
        if not os.path.isfile(path):
            return self.bare(404)
        data = open(path, "rb").read()
        start = 0
        ranged = re.match(r"bytes=(\d+)-$", self.headers.get("Range", ""))
        if archive and ranged and "norange" not in knobs:
            start = int(ranged.group(1))
            if start >= len(data):
                self.send_response(416)
                self.send_header("Content-Range", "bytes */%d" % len(data))
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            self.send_response(206)
            self.send_header("Content-Range", "bytes %d-%d/%d" % (start, len(data) - 1, len(data)))
        else:
            self.send_response(200)
        body = data[start:]
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if archive and "stall" in knobs:
            time.sleep(30)
            return
        dribble = knobs.get("dribble")
        if archive and dribble:
            self.wfile.write(body[: int(dribble)])
            self.wfile.flush()
            time.sleep(30)
            return
        paced = knobs.get("paced")
        if archive and paced:
            third = len(body) // 3 + 1
            for at in range(0, len(body), third):
                if at > 0:
                    time.sleep(int(paced) / 1000)
                self.wfile.write(body[at : at + third])
                self.wfile.flush()
            return
        cut = knobs.get("cut")
        if archive and cut and start < int(cut):
            self.wfile.write(body[: int(cut) - start])
            self.wfile.flush()
            self.close_connection = True
            return
        self.wfile.write(body)

    def redirect(self, to):
        self.send_response(302)
        self.send_header("Location", to)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def bare(self, status):
        self.send_response(status)
        self.send_header("Content-Length", "0")
        self.end_headers()


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def get_request(self):
        sock, address = self.socket.accept()
        try:
            return context.wrap_socket(sock, server_side=True), address
        except (ssl.SSLError, OSError):
            sock.close()
            raise


context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server = Server(("127.0.0.1", 0), Handler)
with open(port_file + ".new", "w") as out:
    out.write(str(server.server_port))
os.rename(port_file + ".new", port_file)
server.serve_forever()
