#!/usr/bin/env python3
"""Loopback HTTP server for the download tests, reached by WinINet as its proxy.

Serves the product's two requests (the currency page and the quote CSV) from a
canned data set, relays them to the rate service, or answers them with a
chosen fault; paths under /test/ set the scenario, read the request log and
serve bodies of given sizes for the fetch tests. It also serves a pair's rate
history (/history.csv?s=EURJPY&d=90) from a made-up series, or one of its
faults, whatever the scenario; and a second port, the door, which refuses
connections until it is opened (an unreachable service that comes back).
"""
import argparse
import datetime
import math
import os
import re
import socket
import struct
import threading
import time
import urllib.parse

REOPEN_DELAY = 1.5
SILENT_LIMIT = 3600.0  # longer than any test time-out: a client without time-outs hangs the test
DRIP_LIMIT = 60.0  # a dripped body never lasts longer
DELAY = 3.0  # how long a delayed answer waits
HOLD = 20.0  # how long a held history answer waits (longer than any clean exit takes)
BIG_BODY = 300 * 1024  # more than the client's 256 KiB work area
PAD_LINE = b'"USDPAD=X",1.5,"1/2/2000","1:00am",1.5,1.5\r\n'  # a whole quote line, plain text in a page


class State:
    def __init__(self, upstream):
        self.lock = threading.Lock()
        self.upstream = upstream
        self.listener = None
        self.port = 0
        self.reopen_at = None
        self.scenario = {"name": "canned", "count": 130, "fault": "", "at": -1}
        self.log = []
        self.heads = []  # request header lines but Host, one entry per logged request
        self.history_fault = ""
        self.door = None  # bound; it listens only while open
        self.door_open = False


def canned_codes(count):
    codes = ["USD"]
    i = 0
    while len(codes) < count:
        code = "A" + chr(ord("A") + i // 26 % 26) + chr(ord("A") + i % 26)
        i += 1
        codes.append(code)
    return codes


def canned_page(scenario):
    count = scenario["count"]
    marker = '<form action="/currency/convert">'
    if scenario["fault"] == "nomarker":
        marker = '<form action="/convert">'
    options = "".join('<option value="%s">Currency %s</option>\n' % (c, c) for c in canned_codes(count))
    if scenario["fault"] == "nooptions":
        options = "<option selected>choose</option>\n"
    return ("<html><head><title>Currency converter</title></head><body>\n%s\n"
            '<select name="from">\n%s</select>\n<input type="submit"></form></body></html>\n'
            % (marker, options)).encode("latin-1")


def canned_quotes(query):
    symbols = urllib.parse.parse_qs(query).get("s", [""])[0].split(",")
    lines = []
    for symbol in symbols:
        code = symbol[3:6]
        rate = 1.0 if code == "USD" else 1.0 + (sum(ord(ch) for ch in code) % 97) / 8.0
        lines.append('"%s",%.4f,"6/25/2025","4:00pm",%.4f,%.4f\r\n' % (symbol, rate, rate, rate))
    return "".join(lines).encode("latin-1")


HISTORY_NEWEST = datetime.date(2025, 6, 25)  # the seed's day


SHORT_DAYS = 40  # the days a short history holds


def history_series(pair, days, anchor=None, shape=""):
    """The made-up history of a pair: one line per weekday of the days up to
    HISTORY_NEWEST (today's date for the shape "recent"; only the newest
    SHORT_DAYS for "short"), oldest first, each rate a wave around a level
    (the codes give it, or the series ends on anchor), written with seven
    significant digits."""
    newest = datetime.date.today() if shape == "recent" else HISTORY_NEWEST
    days_shown = []
    for back in range(min(days, SHORT_DAYS) if shape == "short" else days, -1, -1)[1:]:
        day = newest - datetime.timedelta(days=back)
        if day.weekday() < 5:
            i = days - back
            days_shown.append((day, 1 + 0.04 * math.sin(i / 6.0) + 0.015 * math.sin(i / 2.3 + len(days_shown) % 3)))
    level = 20.0 + sum(ord(c) * (i + 1) for i, c in enumerate(pair)) % 180
    if anchor and days_shown:
        level = anchor / days_shown[-1][1]
    lines = []
    for day, wave in days_shown:
        rate = level * wave
        decimals = max(0, 6 - int(math.floor(math.log10(rate))))
        lines.append("%s,%.*f\n" % (day.isoformat(), decimals, rate))
    return "".join(lines).encode("latin-1")


def anchor_rate(state, pair):
    """The rate service's cross rate of the pair (through the dollar), which
    the made-up series ends on so that the chart agrees with the main window;
    None without a service or a quote."""
    if not state.upstream:
        return None
    try:
        reply = relay(state, "/d/quotes.csv?s=USD%s=X,USD%s=X&f=sl1d1t1ba&e=.csv" % (pair[:3], pair[3:]))
        rates = [float(line.split(",")[1]) for line in reply.partition(b"\r\n\r\n")[2].decode("latin-1").splitlines()]
    except (OSError, IndexError, ValueError):
        return None
    return rates[1] / rates[0] if len(rates) == 2 and rates[0] > 0 and rates[1] > 0 else None


def history_reply(state, query):
    """/history.csv?s=EURJPY&d=90 as the rate service answers it, or the
    fault set with /test/history?fault=..."""
    params = {k: v[0] for k, v in urllib.parse.parse_qs(query).items()}
    pair, days = params.get("s", ""), params.get("d", "")
    if not re.fullmatch(r"[A-Z]{6}", pair) or not re.fullmatch(r"[0-9]{1,4}", days) or not 1 <= int(days) <= 3650:
        return response(400, b"malformed query\n", "text/plain")
    with state.lock:
        fault = state.history_fault
    if fault in ("delay", "hold"):
        time.sleep(DELAY if fault == "delay" else HOLD)
    if fault == "notfound":  # as the rate service words it, naming the foreign currency
        return response(404, ("No rate history of %s.\n" % pair[3:]).encode("latin-1"), "text/plain")
    if fault == "error":
        return response(500, b"<html><body><h1>500 Internal Server Error</h1></body></html>")
    if fault == "garbage":
        return response(200, b"<html><body>Rates are moving house.</body></html>\n")
    if fault == "empty":
        return response(200, b"", "text/csv")
    return response(200, history_series(pair, int(days), anchor_rate(state, pair), fault), "text/csv")


def response(status, body, content_type="text/html"):
    reason = {200: "OK", 400: "Bad Request", 404: "Not Found", 500: "Internal Server Error",
              502: "Bad Gateway"}.get(status, "Status")
    head = "HTTP/1.1 %d %s\r\nContent-Type: %s\r\nContent-Length: %d\r\nConnection: close\r\n\r\n" % (
        status, reason, content_type, len(body))
    return head.encode("latin-1") + body


def read_request(conn):
    data = b""
    while b"\r\n\r\n" not in data and len(data) < 65536:
        chunk = conn.recv(4096)
        if not chunk:
            return None
        data += chunk
    return data.split(b"\r\n\r\n")[0].decode("latin-1")


def relay(state, target):
    """The rate service's answer, headers kept but the connection closed."""
    if not state.upstream:
        return response(502, b"no rate service")
    with socket.create_connection(("127.0.0.1", state.upstream), timeout=30) as up:
        up.sendall(("GET %s HTTP/1.0\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n" % target).encode("latin-1"))
        data = b""
        while True:
            chunk = up.recv(65536)
            if not chunk:
                break
            data += chunk
    head, _, body = data.partition(b"\r\n\r\n")
    lines = [l for l in head.split(b"\r\n") if not l.lower().startswith((b"connection:", b"keep-alive:"))]
    return b"\r\n".join(lines + [b"Connection: close"]) + b"\r\n\r\n" + body


def oversized(reply, front):
    """The reply with its body padded to BIG_BODY bytes by whole quote lines,
    before the body (front) or after it."""
    head, _, body = reply.partition(b"\r\n\r\n")
    pad = PAD_LINE * ((BIG_BODY - len(body)) // len(PAD_LINE) + 1)
    body = pad + body if front else body + pad
    lines = [l for l in head.split(b"\r\n") if not l.lower().startswith(b"content-length:")]
    return b"\r\n".join(lines + [b"Content-Length: %d" % len(body)]) + b"\r\n\r\n" + body


def stop_listening(state):
    """Closes the listening socket so the next connection is refused; it is
    opened again on the same port a little later."""
    with state.lock:
        if state.listener is not None:
            state.listener.shutdown(socket.SHUT_RDWR)
            state.listener.close()
            state.listener = None
            state.reopen_at = time.monotonic() + REOPEN_DELAY


def control(state, path, query):
    params = {k: v[0] for k, v in urllib.parse.parse_qs(query).items()}
    if path == "/test/scenario":
        with state.lock:
            state.scenario = {"name": params.get("name", "canned"), "count": int(params.get("count", "130")),
                              "fault": params.get("fault", ""), "at": int(params.get("at", "-1"))}
            state.log = []
            state.heads = []
        return response(200, b"ok", "text/plain")
    if path == "/test/log":
        with state.lock:
            return response(200, "".join(line + "\n" for line in state.log).encode("latin-1"), "text/plain")
    if path == "/test/headers":
        with state.lock:
            return response(200, "".join(h + "\n\n" for h in state.heads).encode("latin-1"), "text/plain")
    if path == "/test/history":  # the fault of every history answer from now on ("" for none)
        with state.lock:
            state.history_fault = params.get("fault", "")
        return response(200, b"ok", "text/plain")
    if path == "/test/series":  # the series a history request gets, without a log entry
        pair = params.get("s", "")
        with state.lock:
            shape = state.history_fault
        return response(200, history_series(pair, int(params.get("d", "90")), anchor_rate(state, pair), shape),
                        "text/csv")
    if path == "/test/door":  # open=1 listens, open=0 refuses again; answers the door's port
        return response(200, door(state, params.get("open", "")), "text/plain")
    if path == "/test/body":
        length = int(params.get("len", "0"))
        body = bytes(ord("a") + i % 26 for i in range(length))
        return response(int(params.get("status", "200")), body, "text/plain")
    return response(404, b"unknown test path")


def drip(conn, query):
    """/test/drip?every=MS&bytes=N: a body of N bytes sent one at a time, MS
    apart, never for longer than DRIP_LIMIT seconds."""
    params = {k: v[0] for k, v in urllib.parse.parse_qs(query).items()}
    length = int(params.get("bytes", "1000"))
    every = int(params.get("every", "0")) / 1000.0
    conn.sendall(("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: %d\r\n"
                  "Connection: close\r\n\r\n" % length).encode("latin-1"))
    end = time.monotonic() + DRIP_LIMIT
    try:
        for i in range(length):
            conn.sendall(bytes([ord("a") + i % 26]))
            if time.monotonic() + every > end:
                return
            conn.settimeout(every)
            try:
                if conn.recv(1) == b"":
                    return  # the client gave up
            except socket.timeout:
                pass
    except OSError:
        pass


def handle(state, conn):
    with conn:
        conn.settimeout(SILENT_LIMIT)
        try:
            head = read_request(conn)
        except OSError:
            return
        if not head:
            return
        line, *fields = head.split("\r\n")
        target = line.split(" ")[1] if " " in line else "/"
        parts = urllib.parse.urlsplit(target)
        path, query = parts.path, parts.query
        local = path + ("?" + query if query else "")
        if path == "/test/drip":
            drip(conn, query)
            return
        if path.startswith("/test/"):
            conn.sendall(control(state, path, query))
            return
        with state.lock:
            number = len(state.log)  # 0 is the page, 1.. the quote requests
            state.log.append(local)
            state.heads.append("\n".join(f for f in fields if not f.lower().startswith("host:")))
            scenario = dict(state.scenario)
        fault = scenario["fault"] if number == scenario["at"] else ""
        if scenario["fault"] == "refuse" and number == scenario["at"] - 1:
            stop_listening(state)
        if fault == "silent":
            try:
                while conn.recv(4096):
                    pass
            except OSError:
                pass
            return
        if fault == "reset":
            conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            return
        if fault == "delay":  # the answer comes, but late
            time.sleep(DELAY)
        if fault == "error":
            conn.sendall(response(500, b"<html><body><h1>500 Internal Server Error</h1></body></html>"))
            return
        if path == "/history.csv":
            reply = history_reply(state, query)
        elif scenario["name"] == "service":
            reply = relay(state, local)
        elif path == "/currency":
            reply = response(200, canned_page(scenario))
        elif path == "/d/quotes.csv":
            quotes = canned_quotes(query)
            if fault == "short":
                quotes = quotes[: len(quotes) // 2]
            if scenario["fault"] == "notavailable":  # every answer: no quote for any symbol
                quotes = b"".join(line.split(b",")[0] + b',0.00,"N/A","N/A",N/A,N/A\r\n'
                                  for line in quotes.splitlines())
            if fault == "reorder":  # each line names its own symbol, in another order
                quotes = b"".join(line + b"\r\n" for line in reversed(quotes.splitlines()))
            reply = response(200, quotes, "application/octet-stream")
        else:
            reply = response(404, b"not found")
        if fault in ("bigfront", "bigtail"):
            reply = oversized(reply, fault == "bigfront")
        conn.sendall(reply)


def bound_socket(port):
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sock.bind(("127.0.0.1", port))
    sock.settimeout(0.2)
    return sock


def open_listener(port):
    listener = bound_socket(port)
    listener.listen(16)
    return listener


def door(state, want):
    """Opens or closes the door; a closed door is bound but does not listen,
    so a connection to it is refused at once. Returns its port."""
    with state.lock:
        port = state.door.getsockname()[1]
        if want == "1" and not state.door_open:
            state.door.listen(16)
            state.door_open = True
        elif want == "0" and state.door_open:
            state.door.shutdown(socket.SHUT_RDWR)  # stops listening now, even while an accept waits on it
            state.door.close()
            state.door = bound_socket(port)
            state.door_open = False
    return str(port).encode("latin-1")


def serve(state, current_listener):
    """Accepts on whatever current_listener() returns (called under the
    lock; None while nothing listens), one thread per connection."""
    while True:
        with state.lock:
            listener = current_listener()
        if listener is None:
            time.sleep(0.05)
            continue
        try:
            conn, _ = listener.accept()
        except (socket.timeout, OSError):
            continue
        conn.settimeout(None)
        threading.Thread(target=handle, args=(state, conn), daemon=True).start()


def main_listener(state):
    """The server's own port, opened again once a refusal's moment is over."""
    if state.listener is None and time.monotonic() >= state.reopen_at:
        state.listener = open_listener(state.port)
    return state.listener


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--upstream", type=int, default=0, help="port of the rate service to relay to")
    args = parser.parse_args()
    state = State(args.upstream)
    state.listener = open_listener(0)
    state.port = state.listener.getsockname()[1]
    state.door = bound_socket(0)
    threading.Thread(target=serve, args=(state, lambda: state.door if state.door_open else None),
                     daemon=True).start()
    with open(args.port_file + ".tmp", "w") as f:
        f.write("%d\n" % state.port)
    os.replace(args.port_file + ".tmp", args.port_file)
    serve(state, lambda: main_listener(state))


if __name__ == "__main__":
    main()
