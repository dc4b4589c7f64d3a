#!/usr/bin/env python3
"""Serves the web page of a build folder on 127.0.0.1, as a static host would.

    serve_web.py FOLDER [PORT]     (PORT 0 picks a free one)

Only the page's own files are served: index.html, ripple.js, ripple.wasm,
ripple-wasm.js, sw.js, the manifest and the icons, each with its .br or .gz copy when the browser takes
it. Everything else in the folder (the build's cache, logs, compile commands,
the host tools) answers 404, and there are no folder listings. Every answer
carries the page's Content-Security-Policy (the one index.html states, where
frame-ancestors can be added) and X-Content-Type-Options: nosniff.

The first line printed is the address, once the server is listening.
"""

import http.server
import os
import re
import sys

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".webmanifest": "application/manifest+json",
    ".wasm": "application/wasm",
    ".png": "image/png",
}
PAGE_FILE = re.compile(
    r"^(index\.html|ripple\.js|ripple\.wasm|ripple-wasm\.js|sw\.js|manifest\.webmanifest|icon-[0-9]{1,3}\.png)$")
# The copies a host may serve instead, best first.
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))


def page_policy(folder):
    """The policy of index.html's meta tag, with what only a header can say."""
    with open(os.path.join(folder, "index.html"), encoding="utf-8") as page:
        text = page.read()
    found = re.search(r'http-equiv="Content-Security-Policy"\s+content="([^"]*)"', text)
    if found is None:
        raise SystemExit("serve_web.py: index.html states no Content-Security-Policy")
    return found.group(1) + "; frame-ancestors 'none'"


def make_handler(folder, policy):
    class PageHandler(http.server.BaseHTTPRequestHandler):
        server_version = "ripple"
        sys_version = ""

        def do_GET(self):
            self.answer(with_body=True)

        def do_HEAD(self):
            self.answer(with_body=False)

        def answer(self, with_body):
            path = self.path.split("?", 1)[0].split("#", 1)[0]
            name = "index.html" if path == "/" else path[1:] if path.startswith("/") else ""
            if not PAGE_FILE.match(name):
                self.refuse()
                return
            plain = os.path.join(folder, name)
            if not os.path.isfile(plain):
                self.refuse()
                return
            chosen, encoding = plain, None
            accepted = [part.split(";")[0].strip() for part in self.headers.get("Accept-Encoding", "").split(",")]
            if not name.endswith(".png"):
                for coding, suffix in ENCODINGS:
                    if coding in accepted and os.path.isfile(plain + suffix):
                        chosen, encoding = plain + suffix, coding
                        break
            # A browser that has the file already (the service worker's
            # check for a new version) is told so in a few bytes.
            facts = os.stat(chosen)
            tag = f'"{facts.st_mtime_ns:x}-{facts.st_size:x}-{encoding or "identity"}"'
            if tag in [part.strip() for part in self.headers.get("If-None-Match", "").split(",")]:
                self.send_response(304)
                self.send_header("ETag", tag)
                self.send_header("Cache-Control", "no-cache")
                self.common_headers()
                self.end_headers()
                return
            with open(chosen, "rb") as file:
                body = file.read()
            self.send_response(200)
            self.send_header("ETag", tag)
            self.send_header("Content-Type", TYPES[os.path.splitext(name)[1]])
            if encoding is not None:
                self.send_header("Content-Encoding", encoding)
            if not name.endswith(".png"):
                self.send_header("Vary", "Accept-Encoding")
            self.send_header("Content-Length", str(len(body)))
            # Always asked again, so that a new version (and its service
            # worker) is seen on the next visit.
            self.send_header("Cache-Control", "no-cache")
            self.common_headers()
            self.end_headers()
            if with_body:
                self.wfile.write(body)

        def refuse(self):
            body = b"Not found\n"
            self.send_response(404)
            self.send_header("Content-Type", "text/plain; charset=utf-8")
            self.send_header("Content-Length", str(len(body)))
            self.common_headers()
            self.end_headers()
            if self.command != "HEAD":
                self.wfile.write(body)

        def common_headers(self):
            self.send_header("Content-Security-Policy", policy)
            self.send_header("X-Content-Type-Options", "nosniff")
            self.send_header("Referrer-Policy", "no-referrer")

        def log_message(self, format, *args):
            pass

    return PageHandler


def main():
    if len(sys.argv) not in (2, 3):
        raise SystemExit("usage: serve_web.py FOLDER [PORT]")
    folder = os.path.abspath(sys.argv[1])
    port_text = sys.argv[2] if len(sys.argv) == 3 else "8000"
    if not re.fullmatch(r"[0-9]{1,5}", port_text) or int(port_text) > 65535:
        raise SystemExit(f'serve_web.py: a port is a number from 0 to 65535, not "{port_text}"')
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", int(port_text)),
                                                 make_handler(folder, page_policy(folder)))
    except OSError as error:
        # Most often another server on the port: one line, not a traceback.
        raise SystemExit(f"ripple: cannot serve the page on 127.0.0.1:{port_text}: "
                         f"{error.strerror} (RIPPLE_WEB_PORT=N picks another port)")
    print(f"ripple: http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
