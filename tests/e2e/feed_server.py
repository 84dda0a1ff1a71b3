#!/usr/bin/env python3
# A loopback feed server for the providers' end-to-end run: serves recorded
# provider answers (files) at fixed paths and refuses an Open Exchange Rates
# request without the expected app_id. Prints "port N" once it listens.
#   feed_server.py KEY PATH=FILE...
import http.server
import sys
import urllib.parse

KEY = sys.argv[1]
ROUTES = dict(arg.split("=", 1) for arg in sys.argv[2:])


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query)
        if url.path not in ROUTES:
            self.answer(404, b"not found")
        elif "oxr" in url.path and query.get("app_id") != [KEY]:
            self.answer(401, b'{"error": true, "status": 401, "message": "invalid_app_id"}')
        else:
            with open(ROUTES[url.path], "rb") as f:
                self.answer(200, f.read(2 * 1024 * 1024))

    def answer(self, status, body):
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
print("port", server.server_port, flush=True)
server.serve_forever()
