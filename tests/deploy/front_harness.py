# What the tests of the deployed front share: free loopback ports, a test
# authority and certificate for 127.0.0.1, rate-service instances on fixed
# ports, the front made from deploy/nginx-kelvix.conf by make-front-conf, and
# one request on a fresh connection (from a chosen loopback address).
import http.client
import os
import re
import shutil
import signal
import socket
import subprocess
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SEED = os.path.join(ROOT, "service/seeds/oxr-latest-2025-06-25.json")
NAMES = os.path.join(ROOT, "service/seeds/oxr-currencies-2016-03.json")
QUOTE_GROUP = 64  # currencies per quote request, as Kelvix asks


def free_port():
    """A loopback port free now, below the ephemeral range (see free-ports)."""
    return int(subprocess.check_output([f"{ROOT}/tests/support/free-ports"], text=True))


def run(*command):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make_certificates(dir):
    """A test authority and a certificate for 127.0.0.1 that it signs."""
    run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Kelvix front test CA",
        "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign",
        "-keyout", f"{dir}/ca.key", "-out", f"{dir}/ca.pem")
    run("openssl", "req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1",
        "-keyout", f"{dir}/front.key", "-out", f"{dir}/front.csr")
    with open(f"{dir}/front.ext", "w") as ext:
        ext.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n")
    run("openssl", "x509", "-req", "-days", "2", "-in", f"{dir}/front.csr", "-CA", f"{dir}/ca.pem",
        "-CAkey", f"{dir}/ca.key", "-CAcreateserial", "-extfile", f"{dir}/front.ext", "-out", f"{dir}/front.pem")


class Instance:
    """One rate service, offline with the seed, on a fixed port and its own data folder."""

    def __init__(self, binary, work, name, data_dir=None):
        self.binary, self.work, self.name, self.port = binary, work, name, free_port()
        self.data_dir = data_dir or f"{work}/{name}-data"
        self.process = None

    def log_path(self):
        return f"{self.work}/{self.name}.log"

    def answered_since(self, offset):
        """Page and quote requests in the log after offset bytes."""
        with open(self.log_path(), "rb") as log:
            log.seek(offset)
            return sum(1 for line in log if line.startswith((b"GET /currency ", b"GET /d/quotes.csv ")))

    def start(self):
        log = open(self.log_path(), "ab")
        self.process = subprocess.Popen(
            [self.binary, "--offline", "--listen", f"127.0.0.1:{self.port}", "--data-dir", self.data_dir,
             "--seed", SEED, "--names", NAMES],
            stdout=subprocess.PIPE, stderr=log, stdin=subprocess.DEVNULL)
        line = self.process.stdout.readline()  # ends at the line or when the program exits
        if not line.startswith(b"listening on"):
            raise RuntimeError(f"instance {self.name} did not start")

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            self.process.wait(timeout=10)


class Front:
    """nginx with the deployed front on a loopback port before two instances."""

    def __init__(self, work, upstream_a, upstream_b, *options):
        self.dir, self.port = f"{work}/front", free_port()
        self.nginx = shutil.which("nginx") or "/usr/sbin/nginx"
        run(f"{ROOT}/tests/deploy/make-front-conf", self.dir, str(self.port), str(upstream_a), str(upstream_b),
            f"{work}/front.pem", f"{work}/front.key", *options)
        run(self.nginx, "-p", self.dir, "-c", f"{self.dir}/nginx.conf", "-e", f"{self.dir}/error.log")
        if not wait_for_port(self.port, 5):
            raise RuntimeError("the front did not start")

    def error_lines(self, *words):
        """Lines of the front's error log holding every word."""
        with open(f"{self.dir}/error.log", errors="replace") as log:
            return [line for line in log if all(w in line for w in words)]

    def stop(self):
        pid_file = f"{self.dir}/nginx.pid"
        if os.path.exists(pid_file):
            with open(pid_file) as f:
                os.kill(int(f.read().strip()), signal.SIGTERM)


def get(port, target, context=None, source="127.0.0.1", headers=None):
    """One GET on a fresh connection, as Kelvix makes every request: (status, headers, body)."""
    address = (source, 0)
    if context:
        connection = http.client.HTTPSConnection("127.0.0.1", port, context=context, timeout=10,
                                                 source_address=address)
    else:
        connection = http.client.HTTPConnection("127.0.0.1", port, timeout=10, source_address=address)
    try:
        connection.request("GET", target, headers={"User-Agent": "Java1.3.1", **(headers or {})})
        response = connection.getresponse()
        return response.status, dict(response.getheaders()), response.read()
    finally:
        connection.close()


def page_codes(page):
    return re.findall(rb'<option value="([A-Z]{3})"', page)


def quote_targets(codes):
    """Kelvix's quote requests for the page's currencies, in page order."""
    targets = []
    for at in range(0, len(codes), QUOTE_GROUP):
        symbols = b",".join(b"USD" + code + b"=X" for code in codes[at:at + QUOTE_GROUP])
        targets.append(("/d/quotes.csv?s=" + symbols.decode() + "&f=sl1d1t1ba&e=.csv", codes[at:at + QUOTE_GROUP]))
    return targets


def wait_for_port(port, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            return True
        except OSError:
            time.sleep(0.05)
    return False
