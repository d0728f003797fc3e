#!/usr/bin/env python3
"""Serves the page's folder on the loopback, as a web server should.

Each file's .gz copy goes out with Content-Encoding: gzip to a browser that
takes it; every file has its proper type; a browser's copy is checked by
its ETag (Cache-Control: no-cache), so a reload after a build is fresh and
an unchanged file costs a 304.

Run:  scripts/serve-web.py [--port 8000] [--bind 127.0.0.1] [DIR]
"""
import argparse
import email.utils
import http.server
import os
import socketserver
import sys
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".wasm": "application/wasm",
    ".webmanifest": "application/manifest+json",
    ".json": "application/json",
    ".png": "image/png",
    ".svg": "image/svg+xml",
    ".txt": "text/plain; charset=utf-8",
}


def make_handler(root):
    class Handler(http.server.BaseHTTPRequestHandler):
        server_version = "quinta-serve"
        protocol_version = "HTTP/1.1"

        def log_message(self, form, *args):
            sys.stderr.write("%s %s\n" % (self.log_date_time_string(), form % args))

        def do_HEAD(self):
            self.answer(body=False)

        def do_GET(self):
            self.answer(body=True)

        def fail(self, code):
            self.send_response(code)
            self.send_header("Content-Length", "0")
            self.end_headers()

        def answer(self, body):
            name = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
            name = "index.html" if name in ("", "/") else name.lstrip("/")
            # The folder's own files only: no way up, no hidden files.
            parts = name.split("/")
            if any(p in ("", ".", "..") or p.startswith(".") for p in parts):
                return self.fail(404)
            path = os.path.join(root, *parts)
            if not os.path.isfile(path) or name.endswith(".gz"):
                return self.fail(404)
            sent = path
            encoding = None
            accepts = self.headers.get("Accept-Encoding", "")
            if "gzip" in accepts and os.path.isfile(path + ".gz"):
                sent, encoding = path + ".gz", "gzip"
            st = os.stat(sent)
            tag = '"%x-%x%s"' % (st.st_mtime_ns, st.st_size, "-gz" if encoding else "")
            if self.headers.get("If-None-Match") == tag:
                self.send_response(304)
                self.send_header("ETag", tag)
                self.send_header("Cache-Control", "no-cache")
                self.send_header("Vary", "Accept-Encoding")
                self.end_headers()
                return
            self.send_response(200)
            self.send_header("Content-Type", TYPES.get(os.path.splitext(path)[1], "application/octet-stream"))
            self.send_header("Content-Length", str(st.st_size))
            if encoding:
                self.send_header("Content-Encoding", encoding)
            self.send_header("Vary", "Accept-Encoding")
            self.send_header("ETag", tag)
            self.send_header("Last-Modified", email.utils.formatdate(st.st_mtime, usegmt=True))
            self.send_header("Cache-Control", "no-cache")
            self.send_header("X-Content-Type-Options", "nosniff")
            self.end_headers()
            if body:
                with open(sent, "rb") as f:
                    self.wfile.write(f.read())

    return Handler


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    parser = argparse.ArgumentParser(description="Serve the game's page on the loopback.")
    parser.add_argument("--port", type=int, default=8000, help="0 picks a free port (default 8000)")
    parser.add_argument("--bind", default="127.0.0.1")
    parser.add_argument("folder", nargs="?", default="build/web")
    args = parser.parse_args()
    root = os.path.abspath(args.folder)
    if not os.path.isfile(os.path.join(root, "index.html")):
        sys.exit("serve-web: %s holds no page (make web builds it)" % root)
    server = Server((args.bind, args.port), make_handler(root))
    host, port = server.server_address[:2]
    print("QUINTA in a browser: http://%s:%d/" % (host, port), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
