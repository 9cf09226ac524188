"""Starts scale-sim scales on pseudo-terminals and vesokom-bridge over them on a free loopback port."""
import http.client
import json
import os
import socket
import subprocess
import tempfile
import resource
import time

# A thousand idle connections need as many descriptors on the client's side.
_soft, _hard = resource.getrlimit(resource.RLIMIT_NOFILE)
resource.setrlimit(resource.RLIMIT_NOFILE, (max(_soft, min(_hard, 4096)), _hard))

BRIDGE = os.environ["VESOKOM_BRIDGE"]
DRIVER = os.environ["VESOKOM_DRIVER"]
SCALE_SIM = os.environ["SCALE_SIM"]


def wait_until(predicate, seconds=20.0):
    """Liveness only: the wide bound keeps a loaded machine from failing the test."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.05)
    return predicate()


class Sim:
    """One simulated scale behind a stable link name, driven by its command input."""

    def __init__(self, folder, name, scale_type, *args):
        self.link = os.path.join(folder, name)
        self.args = [SCALE_SIM, "--type", str(scale_type), "--link", self.link, *args]
        self.process = None
        self.plug()

    def plug(self):
        self.process = subprocess.Popen(self.args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True)
        self.process.stdout.readline()  # the pseudo-terminal's path: the link exists now

    def unplug(self):
        self.process.terminate()
        self.process.wait(10)
        self.process.stdin.close()
        self.process.stdout.close()
        if os.path.lexists(self.link):
            os.unlink(self.link)

    def command(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()


class Bridge:
    def __init__(self, settings_path, *args):
        self.process = subprocess.Popen([BRIDGE, "--listen", "127.0.0.1:0", "--settings", settings_path,
                                         "--driver", DRIVER, *args],
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        if not line.startswith("listening on "):
            raise RuntimeError("the bridge did not start: " + line + self.process.stderr.read())
        self.port = int(line.rsplit(":", 1)[1])

    def stop(self):
        """Ends the bridge as its service manager does. It must end cleanly: under the sanitizers a leak
        or a bad access found on the way out shows as a non-zero status."""
        self.process.terminate()
        _, errors = self.process.communicate(timeout=60)
        if self.process.returncode != 0:
            raise AssertionError(f"the bridge ended with status {self.process.returncode}: {errors[-4000:]}")

    def request(self, method, path, body=None, headers=None):
        """(status, parsed JSON or text, response headers)."""
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=30)
        try:
            connection.request(method, path, body=body, headers=headers or {})
            response = connection.getresponse()
            data = response.read().decode()
            try:
                data = json.loads(data)
            except ValueError:
                pass
            return response.status, data, dict(response.getheaders())
        finally:
            connection.close()

    def raw(self, data, read_timeout=30):
        """Sends bytes as they are; the answer's status line and whether the bridge then closed."""
        with socket.create_connection(("127.0.0.1", self.port), timeout=read_timeout) as s:
            s.sendall(data)
            received = b""
            while True:
                chunk = s.recv(65536)
                if not chunk:
                    return received.split(b"\r\n", 1)[0].decode(), True
                received += chunk
                if b"\r\n\r\n" in received:
                    head, _, rest = received.partition(b"\r\n\r\n")
                    length = [int(l.split(b":")[1]) for l in head.split(b"\r\n") if l.lower().startswith(b"content-length")]
                    if length and len(rest) >= length[0]:
                        try:
                            closed = s.recv(1) == b""
                        except socket.timeout:
                            closed = False
                        return head.split(b"\r\n", 1)[0].decode(), closed


def write_settings(folder, sections):
    """sections: (num, type, port name) in order, as the driver's settings file lays them out."""
    path = os.path.join(folder, "settings.ini")
    with open(path, "w") as f:
        for n, (num, scale_type, port) in enumerate(sections):
            f.write(f"[SCALES{n}]\nfNum={num}\nfType={scale_type}\nfComPortName={port}\nfComBaudRate=9600\n")
    return path


def temp_folder():
    return tempfile.TemporaryDirectory(prefix="bridge-test-")
