#!/usr/bin/python3
"""Serves a built page folder as the page wants to be served, on 127.0.0.1 only.

  server.py DIR [PORT]      (PORT 0, the default, lets the system choose; the first line says which)

- A file's Brotli (.br) or gzip (.gz) twin, written at build time, is sent to a browser whose
  Accept-Encoding takes it, with Content-Encoding and Vary: Accept-Encoding; the type is the
  original file's (application/wasm, so the browser compiles the WebAssembly as it arrives).
- A name that carries a hash of its contents (tandrel.0123456789abcdef.wasm) never changes
  content: it is sent "Cache-Control: public, max-age=31536000, immutable". Everything else,
  the document and sw.js among it, is sent "no-cache": kept, but asked again each time, and
  answered 304 when its ETag still matches.
"""
import email.utils
import http.server
import os
import re
import sys
from pathlib import Path

HASHED = re.compile(r"\.[0-9a-f]{16}\.[a-z]+$")
TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".webmanifest": "application/manifest+json",
    ".json": "application/json",
    ".png": "image/png",
    ".txt": "text/plain; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".svg": "image/svg+xml",
}


def accepted(header):
    """The codings an Accept-Encoding header takes (a q of 0 refuses one)."""
    taken = set()
    for part in (header or "").split(","):
        name, _, params = part.strip().partition(";")
        q = 1.0
        for param in params.split(";"):
            key, _, value = param.strip().partition("=")
            if key == "q":
                try:
                    q = float(value)
                except ValueError:
                    q = 0.0
        if name and q > 0:
            taken.add(name.strip().lower())
    return taken


class PageHandler(http.server.BaseHTTPRequestHandler):
    root = Path(".")
    protocol_version = "HTTP/1.1"

    def log_message(self, format, *args):  # noqa: A002 - the base class's name
        sys.stderr.write("%s - %s\n" % (self.address_string(), format % args))

    def log_request(self, code="-", size="-"):
        pass  # each answer is logged once it is sent, with the bytes that crossed

    def served(self, status, size, coding):
        # One line per answer, what the browser test counts a visit's downloads from.
        print(f"served {self.command} {self.path} {status} {size} {coding or 'identity'}", flush=True)

    def do_HEAD(self):
        self.send_page(body=False)

    def do_GET(self):
        self.send_page(body=True)

    def resolve(self):
        path = self.path.split("?", 1)[0].split("#", 1)[0]
        parts = [p for p in path.split("/") if p not in ("", ".")]
        if any(p == ".." or "\\" in p for p in parts):
            return None
        file = self.root.joinpath(*parts) if parts else self.root
        if file.is_dir():
            file = file / "index.html"
        return file if file.is_file() else None

    def send_page(self, body):
        file = self.resolve()
        if file is None:
            self.send_error(404, "Not found")
            self.served(404, 0, None)
            return
        sent, coding = file, None
        codings = accepted(self.headers.get("Accept-Encoding"))
        for name, suffix in (("br", ".br"), ("gzip", ".gz")):
            twin = file.with_name(file.name + suffix)
            # A twin older than its file (the file changed since the build) is not it any more.
            if name in codings and twin.is_file() and twin.stat().st_mtime >= file.stat().st_mtime:
                sent, coding = twin, name
                break
        stat = sent.stat()
        etag = '"%x-%x%s"' % (stat.st_mtime_ns, stat.st_size, "-" + coding if coding else "")
        immutable = HASHED.search(file.name) is not None
        headers = {
            "Content-Type": TYPES.get(file.suffix, "application/octet-stream"),
            "Cache-Control": "public, max-age=31536000, immutable" if immutable else "no-cache",
            "ETag": etag,
            "Last-Modified": email.utils.formatdate(stat.st_mtime, usegmt=True),
            "Vary": "Accept-Encoding",
        }
        if coding:
            headers["Content-Encoding"] = coding
        if etag in [t.strip() for t in self.headers.get("If-None-Match", "").split(",")]:
            self.send_response(304)
            for key in ("Cache-Control", "ETag", "Vary"):
                self.send_header(key, headers[key])
            self.send_header("Content-Length", "0")
            self.end_headers()
            self.served(304, 0, coding)
            return
        self.send_response(200)
        for key, value in headers.items():
            self.send_header(key, value)
        self.send_header("Content-Length", str(stat.st_size))
        self.end_headers()
        if body:
            with open(sent, "rb") as f:
                while chunk := f.read(1 << 16):
                    self.wfile.write(chunk)
        self.served(200, stat.st_size if body else 0, coding)


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__, file=sys.stderr)
        return 2
    PageHandler.root = Path(sys.argv[1]).resolve()
    port = int(sys.argv[2]) if len(sys.argv) == 3 else 0
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), PageHandler)
    server.daemon_threads = True
    print(f"Serving HTTP on 127.0.0.1 port {server.server_address[1]} (http://127.0.0.1:{server.server_address[1]}/) ...",
          flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
