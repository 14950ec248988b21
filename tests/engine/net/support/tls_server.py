#!/usr/bin/env python3
"""HTTPS server for the web request tests, on 127.0.0.1 only, until its standard input closes.

usage: tls_server.py PLAIN_URL CERT KEY [CERT KEY ...]

Opens one listener per certificate/key pair and prints their ports on one line. Routes:
  /off      200 "off"
  /hop      302 to /off (a relative, so https, redirect)
  /loop     302 to /loop, forever
  /to-http  302 to PLAIN_URL (a downgrade the client must refuse)
"""
import http.server
import ssl
import sys
import threading


def make_handler(plain_url):
    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            if self.path == "/off":
                self.reply(200, b"off")
            elif self.path == "/hop":
                self.redirect("/off")
            elif self.path == "/loop":
                self.redirect("/loop")
            elif self.path == "/to-http":
                self.redirect(plain_url)
            else:
                self.reply(404, b"")

        def reply(self, status, body):
            self.send_response(status)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def redirect(self, location):
            self.send_response(302)
            self.send_header("Location", location)
            self.send_header("Content-Length", "0")
            self.end_headers()

        def log_message(self, *args):
            pass

    return Handler


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # A client refusing our certificate ends its handshake with an alert: expected here.
        pass


def main():
    plain_url = sys.argv[1]
    pairs = sys.argv[2:]
    servers = []
    for cert, key in zip(pairs[0::2], pairs[1::2]):
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        server = Server(("127.0.0.1", 0), make_handler(plain_url))
        # The handshake happens on first read, in the connection's own thread, so one stalled
        # client cannot hold up the accept loop.
        server.socket = context.wrap_socket(server.socket, server_side=True,
                                            do_handshake_on_connect=False)
        servers.append(server)
        threading.Thread(target=server.serve_forever, daemon=True).start()
    print(" ".join(str(s.server_address[1]) for s in servers), flush=True)
    sys.stdin.read()
    for server in servers:
        server.shutdown()
        server.server_close()


if __name__ == "__main__":
    main()
