#!/usr/bin/env python3
"""Serves the web build's folder (build/web/site) for playing it in a browser.

    tools/serve-web.py [--site DIR] [--host 127.0.0.1] [--port 8080]

Sends the headers a static host must send for the game: WebAssembly as
application/wasm (browsers refuse to stream-compile it otherwise), the manifest
as application/manifest+json, and "Cache-Control: no-cache" on every file: the
files keep their names from build to build, so a new build is picked up whole.
Nothing else: no cross-origin isolation is needed.
"""
import argparse
import functools
import http.server
import os
import socket
import sys

TYPES = {
    ".wasm": "application/wasm",
    ".js": "text/javascript",
    ".data": "application/octet-stream",
    ".webmanifest": "application/manifest+json",
    ".json": "application/json",
    ".html": "text/html; charset=utf-8",
    ".png": "image/png",
    ".svg": "image/svg+xml",
    ".css": "text/css",
}


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, fmt, *args):
        if os.environ.get("HH_SERVE_QUIET") != "1":
            sys.stderr.write("serve-web: " + (fmt % args) + "\n")


def lan_address():
    """The address other machines on the network reach this one at (no packet is sent)."""
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        try:
            s.connect(("192.0.2.1", 9))
            return s.getsockname()[0]
        except OSError:
            return None


def main():
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap = argparse.ArgumentParser(description=__doc__.split("\n", 1)[0])
    ap.add_argument("--site", default=os.path.join(top, "build", "web", "site"))
    ap.add_argument("--host", default="127.0.0.1", help="0.0.0.0 serves every network the machine is on")
    ap.add_argument("--port", type=int, default=8080)
    args = ap.parse_args()
    if not os.path.isfile(os.path.join(args.site, "index.html")):
        sys.exit(f"serve-web: {args.site} holds no index.html: build the web preset first (./play --web does)")
    handler = functools.partial(Handler, directory=args.site)
    try:
        server = http.server.ThreadingHTTPServer((args.host, args.port), handler)
    except OSError as e:
        sys.exit(f"serve-web: cannot listen on {args.host}:{args.port}: {e.strerror} (try --port)")
    shown = "127.0.0.1" if args.host in ("0.0.0.0", "") else args.host
    print(f"Hollow House is served at http://{shown}:{args.port}/", flush=True)
    if args.host in ("0.0.0.0", ""):
        lan = lan_address()
        if lan:
            print(f"On a phone on the same network open http://{lan}:{args.port}/", flush=True)
    print("Press Ctrl+C to stop.", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
