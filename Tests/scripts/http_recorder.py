#!/usr/bin/env python3
"""A loopback HTTP server that records every request as one JSON line.

    http_recorder.py PORT_FILE LOG_FILE [STALL_SECONDS]

Binds 127.0.0.1 on a free port, writes "<port> <pid>" to PORT_FILE, and appends
{"method", "path", "headers", "body"} per request to LOG_FILE. With a stall,
each response waits that long first (a server that does not answer).
"""
import json
import os
import sys
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

port_file, log_file = sys.argv[1], sys.argv[2]
stall = float(sys.argv[3]) if len(sys.argv) > 3 else 0.0


class Recorder(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def record(self):
        length = int(self.headers.get("Content-Length", "0") or 0)
        body = self.rfile.read(length) if length > 0 else b""
        with open(log_file, "a", encoding="utf-8") as out:
            out.write(json.dumps({"method": self.command, "path": self.path,
                                  "headers": {k.lower(): v for k, v in self.headers.items()},
                                  "body": body.decode("latin-1")}) + "\n")
        if stall:
            time.sleep(stall)
        self.send_response(200)
        self.send_header("Content-Length", "2")
        self.end_headers()
        self.wfile.write(b"ok")

    do_GET = record
    do_POST = record

    def log_message(self, *args):
        pass


server = ThreadingHTTPServer(("127.0.0.1", 0), Recorder)
server.daemon_threads = True
with open(port_file + ".tmp", "w") as out:
    out.write("%d %d\n" % (server.server_address[1], os.getpid()))
os.rename(port_file + ".tmp", port_file)
server.serve_forever()
