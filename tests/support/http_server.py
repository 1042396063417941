#!/usr/bin/env python3
"""A small HTTP/1.1 server on loopback for tests, benchmarks and the demo.

Usage:
  http_server.py --root DIR [--auth USER:PASSWORD] [--port N] [--port-file FILE]
                 [--idle-timeout SECONDS] [--watch-stdin] [--stall-limit SECONDS]

It binds 127.0.0.1 (port 0, the default, picks a free one), prints the port
number alone on the first line of standard output (and writes it to
--port-file when given), and serves until one of these ends it:
  --idle-timeout  no request for this many seconds (default 300; 0: never)
  --watch-stdin   standard input reaches its end (the starting process went away)
  SIGINT or SIGTERM

Replies:
  GET/HEAD /some/file    the file under --root, with its length announced
  any method /_echo      a JSON object describing the request: "method",
                         "path" (without the query), "query", "headers"
                         (a list of [name, value]) and "body" (Latin-1)
  GET /_status/NNN       an error page with status NNN; its HTML title is
                         "NNN Reason", e.g. "<title>404 Not Found</title>"
  A missing file gives the 404 page, a folder or a path leaving --root the 403
  page. With --auth every request without those Basic credentials gets the
  401 page (with a WWW-Authenticate challenge).

Query parameters on any file or page shape how the reply is sent:
  delay_ms=M     wait M ms before answering at all
  pace_ms=M      pause M ms after every `chunk` bytes of the body
  chunk=N        the piece size for pace_ms (default 65536)
  cut=N          send only the first N bytes of the body, then close the
                 connection (the announced length stays the full one)
  stall=N        send the first N bytes, then send nothing more and keep the
                 connection open until the client leaves or --stall-limit
  gate=NAME      send the first `chunk` bytes, then wait (up to --stall-limit)
                 until the file NAME exists under --root before the rest
  length=none    announce no length; the end of the body closes the connection
  length=N       announce N bytes whatever the body holds
"""

import argparse
import base64
import http.server
import io
import json
import os
import signal
import socket
import sys
import threading
import time
import urllib.parse


def error_page(code):
    try:
        reason = http.HTTPStatus(code).phrase
    except ValueError:
        reason = "Error"
    title = f"{code} {reason}"
    return (f"<html><head><title>{title}</title></head>"
            f"<body><h1>{title}</h1></body></html>\n").encode("latin-1")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "LumivaneTestServer"

    def log_message(self, format, *args):  # keep test output quiet
        pass

    def do_GET(self):
        self.handle_request(send_body=True)

    def do_HEAD(self):
        self.handle_request(send_body=False)

    def do_POST(self):
        self.handle_request(send_body=True)

    do_PUT = do_DELETE = do_POST

    def handle_request(self, send_body):
        self.server.touch()
        url = urllib.parse.urlsplit(self.path)
        self.options = urllib.parse.parse_qs(url.query)
        body_in = self.read_request_body()
        delay = self.option_int("delay_ms", 0)
        if delay:
            time.sleep(delay / 1000)

        if not self.authorised():
            self.send_page(401, send_body, [("WWW-Authenticate", 'Basic realm="lumivane"')])
        elif url.path == "/_echo":
            self.send_echo(url, body_in, send_body)
        elif url.path.startswith("/_status/"):
            code = url.path[len("/_status/"):]
            self.send_page(int(code) if code.isdigit() and 200 <= int(code) <= 599 else 404, send_body)
        else:
            self.send_file(urllib.parse.unquote(url.path), send_body)

    def read_request_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length else b""

    def option_int(self, name, default):
        values = self.options.get(name)
        return int(values[0]) if values and values[0].isdigit() else default

    def authorised(self):
        expected = self.server.auth
        if not expected:
            return True
        given = self.headers.get("Authorization", "")
        if not given.startswith("Basic "):
            return False
        try:
            return base64.b64decode(given[6:]).decode("latin-1") == expected
        except ValueError:
            return False

    def send_echo(self, url, body_in, send_body):
        description = {
            "method": self.command,
            "path": url.path,
            "query": url.query,
            "headers": [[k, v] for k, v in self.headers.items()],
            "body": body_in.decode("latin-1"),
        }
        self.send_body(200, json.dumps(description).encode("utf-8"), "application/json", send_body)

    def send_page(self, code, send_body, extra_headers=()):
        page = error_page(code)
        self.send_body(code, page, "text/html", send_body, extra_headers)

    def send_file(self, path, send_body):
        root = self.server.root
        full = os.path.realpath(os.path.join(root, path.lstrip("/")))
        if full != root and not full.startswith(root + os.sep):
            self.send_page(403, send_body)
        elif os.path.isdir(full):
            self.send_page(403, send_body)
        elif not os.path.isfile(full):
            self.send_page(404, send_body)
        else:
            with open(full, "rb") as f:
                self.send_stream(200, f, os.fstat(f.fileno()).st_size, "application/octet-stream", send_body)

    def send_body(self, code, data, content_type, send_body, extra_headers=()):
        self.send_stream(code, io.BytesIO(data), len(data), content_type, send_body, extra_headers)

    def send_stream(self, code, source, size, content_type, send_body, extra_headers=()):
        length = self.options.get("length", [None])[0]
        cut = self.option_int("cut", None)
        stall = self.option_int("stall", None)
        pace = self.option_int("pace_ms", 0)
        chunk = max(1, self.option_int("chunk", 65536))

        self.send_response(code)
        self.send_header("Content-Type", content_type)
        for name, value in extra_headers:
            self.send_header(name, value)
        if length == "none":
            self.send_header("Connection", "close")
            self.close_connection = True
        else:
            self.send_header("Content-Length", str(int(length) if length and length.isdigit() else size))
        self.end_headers()
        if not send_body:
            return

        limit = size
        for stop in (cut, stall):
            if stop is not None:
                limit = min(limit, stop)
        gate = self.options.get("gate", [None])[0]
        if gate:
            self.send_paced(source, min(chunk, limit), chunk, 0)
            self.wait_for_file(os.path.join(self.server.root, gate))
            self.send_paced(source, limit - min(chunk, limit), chunk, pace)
        elif pace:
            self.send_paced(source, limit, chunk, pace)
        elif limit > 0:
            self.wfile.flush()
            self.connection.sendfile(source, 0, limit)

        if stall is not None:
            self.wait_for_client_to_leave()
        if cut is not None or stall is not None or length == "none":
            self.close_connection = True
            try:
                self.connection.shutdown(socket.SHUT_WR)
            except OSError:
                pass  # the client has gone already

    def send_paced(self, source, limit, chunk, pace_ms):
        sent = 0
        while sent < limit:
            piece = source.read(min(chunk, limit - sent))
            if not piece:
                break
            self.wfile.write(piece)
            self.wfile.flush()
            sent += len(piece)
            if pace_ms and sent < limit:
                time.sleep(pace_ms / 1000)

    def wait_for_file(self, path):
        deadline = time.monotonic() + self.server.stall_limit
        while not os.path.exists(path) and time.monotonic() < deadline:
            time.sleep(0.01)

    def wait_for_client_to_leave(self):
        deadline = time.monotonic() + self.server.stall_limit
        self.connection.settimeout(0.1)
        while time.monotonic() < deadline:
            try:
                if not self.connection.recv(4096):
                    return
            except socket.timeout:
                continue
            except OSError:
                return


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, args):
        super().__init__(("127.0.0.1", args.port), Handler)
        self.root = os.path.realpath(args.root)
        self.auth = args.auth
        self.stall_limit = args.stall_limit
        self.last_request = time.monotonic()

    def handle_error(self, request, client_address):
        # A client that leaves mid-reply is part of the tests, not a fault.
        if not isinstance(sys.exc_info()[1], (ConnectionError, socket.timeout)):
            super().handle_error(request, client_address)

    def touch(self):
        self.last_request = time.monotonic()


def main():
    parser = argparse.ArgumentParser(description="Loopback HTTP server for tests.")
    parser.add_argument("--root", required=True, help="folder whose files are served")
    parser.add_argument("--auth", help="USER:PASSWORD required as Basic credentials")
    parser.add_argument("--port", type=int, default=0, help="port to bind (0: a free one)")
    parser.add_argument("--port-file", help="also write the port number to this file")
    parser.add_argument("--idle-timeout", type=float, default=300, help="stop after this long without a request (0: never)")
    parser.add_argument("--watch-stdin", action="store_true", help="stop when standard input ends")
    parser.add_argument("--stall-limit", type=float, default=60, help="longest hold of a stalled reply")
    args = parser.parse_args()

    server = Server(args)
    port = server.server_address[1]
    if args.port_file:
        with open(args.port_file + ".tmp", "w") as f:
            f.write(f"{port}\n")
        os.replace(args.port_file + ".tmp", args.port_file)
    print(port, flush=True)

    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    signal.signal(signal.SIGINT, lambda *_: stop.set())
    if args.watch_stdin:
        def watch():
            while sys.stdin.buffer.read(4096):
                pass
            stop.set()
        threading.Thread(target=watch, daemon=True).start()

    threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.05}, daemon=True).start()
    while not stop.wait(0.05):
        if args.idle_timeout and time.monotonic() - server.last_request > args.idle_timeout:
            break
    server.shutdown()
    server.server_close()


if __name__ == "__main__":
    main()
