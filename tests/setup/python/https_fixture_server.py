#!/usr/bin/env python3
"""The downloads' loopback HTTPS server: serves ROOT's files on localhost:PORT (127.0.0.1 and ::1)
with the given certificate, and logs each request's path and User-Agent to ROOT/requests.log.

Besides the files, paths under these prefixes serve the file named by the rest of the path:
  /nolength/...  without Content-Length, the connection closed after the body
  /short/...     a Content-Length 100 bytes longer than the body, then the connection closed
  /slow/...      after 2 s, 4 KiB every 50 ms (for at most 30 s)
  /huge/...      a Content-Length of 2^62 bytes, then the body and the connection closed
A missing file is 404. It ends by itself after --seconds.

https_fixture_server.py ROOT CERT KEY [--port 443] [--seconds 600] [--ready FILE]
"""
import argparse
import http.server
import os
import socket
import ssl
import threading
import time


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, format, *args):
        pass

    def do_GET(self):
        root = self.server.root
        with open(os.path.join(root, "requests.log"), "a") as log:
            log.write("%s %s\n" % (self.path, self.headers.get("User-Agent", "")))
        mode = ""
        path = self.path.split("?")[0]
        for prefix in ("/nolength/", "/short/", "/slow/", "/huge/"):
            if path.startswith(prefix):
                mode, path = prefix.strip("/"), "/" + path[len(prefix):]
        file = os.path.normpath(os.path.join(root, path.lstrip("/")))
        if not file.startswith(os.path.abspath(root) + os.sep) or not os.path.isfile(file):
            body = b"not found"
            self.send_response(404)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        data = open(file, "rb").read()
        self.send_response(200)
        if mode == "nolength":
            self.send_header("Connection", "close")
            self.close_connection = True
        elif mode == "short":
            self.send_header("Content-Length", str(len(data) + 100))
            self.close_connection = True
        elif mode == "huge":
            self.send_header("Content-Length", str(1 << 62))
            self.close_connection = True
        else:
            self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if mode == "slow":
            time.sleep(2)  # time for a test to act while the body is awaited
            end = time.monotonic() + 30
            for at in range(0, len(data), 4096):
                if time.monotonic() > end:
                    break
                self.wfile.write(data[at:at + 4096])
                self.wfile.flush()
                time.sleep(0.05)
            self.close_connection = True
            return
        self.wfile.write(data)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True


class Server6(Server):
    address_family = socket.AF_INET6


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("root")
    parser.add_argument("cert")
    parser.add_argument("key")
    parser.add_argument("--port", type=int, default=443)
    parser.add_argument("--seconds", type=float, default=600)
    parser.add_argument("--ready")
    args = parser.parse_args()
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    servers = [Server(("127.0.0.1", args.port), Handler)]
    try:
        servers.append(Server6(("::1", args.port), Handler))
    except OSError:
        pass  # no IPv6 loopback here
    for server in servers:
        server.root = os.path.abspath(args.root)
        server.socket = context.wrap_socket(server.socket, server_side=True)
        threading.Thread(target=server.serve_forever, daemon=True).start()
    if args.ready:
        open(args.ready, "w").write(str(os.getpid()))
    time.sleep(args.seconds)


main()
