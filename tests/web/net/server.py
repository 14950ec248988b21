#!/usr/bin/python3
"""The servers for the browser's web request tests (run.mjs starts it; see README.md).

Everything listens on 127.0.0.1 only: the page's own server (the page, the program and the
replies the cases need), a server of another origin, an https server with a certificate made
for the run, and a port where nothing listens. Prints their ports as one JSON line, then serves
until its standard input closes or a few minutes have passed. GET /log on the page's server
answers what the servers saw: each request, and how each long reply ended (the browser hung up,
or the server gave up).
"""
import http.server
import json
import os
import select
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time

LIMIT = 64 * 1024
# 20 MiB of bytes 0..250 over and over: more than the program's first memory, so storing it
# grows the memory; a piece copied to the wrong place shows in the pattern.
BIG = bytes(i % 251 for i in range(251)) * ((20 << 20) // 251)
LIFETIME = 300  # seconds: the servers stop by themselves even if nobody stops them
LONG_REPLY_CAP = 60  # seconds: the most a trickle or a silence lasts

events = []
events_lock = threading.Lock()


def log(**event):
    with events_lock:
        events.append(event)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    site = ""  # folder of the page and the program
    role = "main"
    tls_port = 0
    main_port = 0

    def log_message(self, *args):
        pass

    def reply(self, status, body, headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)

    def head(self, status=200, headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.flush()

    def chunk(self, data):
        self.wfile.write(b"%x\r\n%s\r\n" % (len(data), data))

    def hung_up(self, wait):
        """Waits up to `wait` seconds; True once the client has closed the connection."""
        readable, _, _ = select.select([self.connection], [], [], wait)
        if not readable:
            return False
        try:
            return self.connection.recv(1) == b""
        except OSError:
            return True

    def ended(self, how, **more):
        log(role=self.role, path=self.path, end=how, **more)

    def do_GET(self):
        host = self.headers.get("Host", "")
        log(role=self.role, path=self.path, host=host, referer=self.headers.get("Referer"),
            cookie=self.headers.get("Cookie"))
        cors = [("Access-Control-Allow-Origin", "*")]
        path = self.path.split("?")[0]
        if self.role == "other":
            if path == "/off":
                return self.reply(200, b"off")  # no CORS header: the browser must refuse it
            if path == "/off-cors":
                return self.reply(200, b"off", cors)
            return self.reply(404, b"")
        if self.role == "tls":
            return self.reply(200, b"off", cors) if path == "/off" else self.reply(404, b"", cors)
        if host.startswith("example.invalid"):
            # Reached only through the browser's host mapping: a redirect's target elsewhere.
            return self.reply(200, b"off", cors)
        if path in ("/", "/index.html"):
            # A cookie for 127.0.0.1, which the requests must not send.
            return self.file("index.html", "text/html", [("Set-Cookie", "player=1; Path=/")])
        if path in ("/net_test.js", "/net_test.wasm"):
            kind = "application/wasm" if path.endswith(".wasm") else "text/javascript"
            return self.file(path[1:], kind)
        if path == "/off":
            return self.reply(200, b"off", [("Content-Type", "text/plain")])
        if path == "/opened":
            return self.reply(200, b"<!doctype html><title>opened</title>", [("Content-Type", "text/html")])
        if path == "/at-limit":
            return self.reply(200, b"a" * LIMIT)
        if path == "/one-over":
            return self.reply(200, b"a" * (LIMIT + 1))
        if path in ("/at-limit-chunked", "/one-over-chunked"):
            self.head(headers=[("Transfer-Encoding", "chunked")])
            self.chunk(b"a" * LIMIT)
            if path == "/one-over-chunked":
                self.chunk(b"a")
            self.wfile.write(b"0\r\n\r\n")
            return
        if path in ("/endless", "/endless-chunked"):
            return self.endless(path == "/endless-chunked")
        if path == "/big":
            return self.reply(200, BIG)
        if path == "/broken":
            return self.reply(500, b"database down")
        if path == "/jump-invalid":
            target = "http://example.invalid:%d/off" % self.main_port
            return self.reply(302, b"", [("Location", target)])
        if path == "/jump-loopback":
            return self.reply(302, b"", [("Location", "http://127.0.0.1:%d/off" % self.main_port)])
        if path == "/jump-https":
            return self.reply(302, b"", [("Location", "https://127.0.0.1:%d/off" % self.tls_port)])
        if path == "/trickle":
            return self.trickle()
        if path == "/silent":
            return self.silent()
        if path == "/long-length-then-silence":
            # A length over the limit, then no body: only the length can end it in time.
            self.head(headers=[("Content-Length", str(10 * LIMIT))])
            return self.silent()
        if path == "/cut-body":
            self.head(headers=[("Content-Length", "100")])
            self.wfile.write(b"off and th")
            return
        if path == "/log":
            with events_lock:
                body = json.dumps(events).encode()
            return self.reply(200, body, [("Content-Type", "application/json")])
        return self.reply(404, b"")

    def file(self, name, kind, headers=()):
        with open(os.path.join(self.site, name), "rb") as f:
            self.reply(200, f.read(), [("Content-Type", kind), ("Cache-Control", "no-store"), *headers])

    def endless(self, chunked):
        headers = [("Transfer-Encoding", "chunked")] if chunked else []
        self.head(headers=headers)
        sent = 0
        piece = b"e" * 16384
        try:
            while sent < 256 << 20:
                if chunked:
                    self.chunk(piece)
                else:
                    self.wfile.write(piece)
                sent += len(piece)
            self.ended("server gave up", sent=sent)
        except OSError:
            self.ended("hung up", sent=sent)

    def trickle(self):
        self.head(headers=[("Content-Length", "100")])
        start = time.monotonic()
        try:
            for _ in range(100):
                self.wfile.write(b"t")
                self.wfile.flush()
                if self.hung_up(1.0):
                    return self.ended("hung up")
                if time.monotonic() - start > LONG_REPLY_CAP:
                    break
        except OSError:
            return self.ended("hung up")
        self.ended("server gave up")

    def silent(self):
        start = time.monotonic()
        while time.monotonic() - start < LONG_REPLY_CAP:
            if self.hung_up(0.2):
                return self.ended("hung up")
        self.ended("server gave up")


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True


def serve(role, wrap=None, **settings):
    handler = type(role + "Handler", (Handler,), dict(role=role, **settings))
    server = Server(("127.0.0.1", 0), handler)
    if wrap:
        server.socket = wrap(server.socket)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def certificate(folder):
    key, cert = os.path.join(folder, "key.pem"), os.path.join(folder, "cert.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                    "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                    "-keyout", key, "-out", cert], check=True, capture_output=True)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    return context


def main():
    site = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        context = certificate(folder)
        tls = serve("tls", wrap=lambda s: context.wrap_socket(s, server_side=True))
        other = serve("other")
        main_server = serve("main", site=site, tls_port=tls.server_address[1])
        main_server.RequestHandlerClass.main_port = main_server.server_address[1]
        # Bound but not listening: a connection there is refused.
        closed = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        closed.bind(("127.0.0.1", 0))
        ports = {"main": main_server.server_address[1], "other": other.server_address[1],
                 "tls": tls.server_address[1], "closed": closed.getsockname()[1]}
        print(json.dumps(ports), flush=True)
        stop = threading.Event()
        threading.Thread(target=lambda: (sys.stdin.read(), stop.set()), daemon=True).start()
        stop.wait(LIFETIME)


if __name__ == "__main__":
    main()
