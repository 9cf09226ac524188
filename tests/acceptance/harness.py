"""The acceptance suite's hands and eyes: the real workstation in a folder of its own, a simulated scale on
a pseudo-terminal, an X server (Xvfb) with a window manager (openbox) for each screen size the suite uses,
keys and clicks sent as X events with xdotool, and what the program shows read from the widget geometry it writes on request.

Every process started here is ended by its id when the suite ends, also after a failure.
"""

import atexit
import contextlib
import ctypes
import ctypes.util
import json
import os
import re
import shutil
import signal
import sqlite3
import subprocess
import tempfile
import time
import unittest

SOURCE_DIR = os.path.dirname(os.path.abspath(__file__))
BIN_DIR = os.environ.get("QUORVEL_BIN_DIR", os.path.join(SOURCE_DIR, "..", "..", "build", "bin"))
OUT_DIR = os.environ.get("QUORVEL_ACCEPTANCE_OUT", os.path.join(BIN_DIR, "..", "tests", "acceptance"))
SHOTS_DIR = os.path.join(OUT_DIR, "screenshots")
# A PostgreSQL cluster to run the scenarios on instead of the workstation's own file: a libpq connection
# string, or the file scripts/pg-cluster writes it into. Each scenario then gets a database of its own
# there, made from the suite's database file with quorvel-import, and the program's settings.ini says
# Engine=postgresql.
SERVER = os.environ.get("QUORVEL_ACCEPTANCE_SERVER", "")

# An office monitor, and the small panel the workstation adapts itself to.
OFFICE_SCREEN = (1024, 768)
SMALL_SCREEN = (800, 480)

ENCODING = "cp1251"  # the database keeps its texts in the Windows code page
# Python binds bytes as a BLOB, which never equals a TEXT value; the cast keeps the bytes and makes them
# text, as the workstation stores them.
TEXT = "CAST(? AS TEXT)"

_started = []  # (name, Popen) of every process this module started, ended in reverse order


_libc = ctypes.CDLL(None, use_errno=True)
PR_SET_PDEATHSIG = 1


def _die_with_the_suite():
    # A suite killed outright (a CTest timeout) leaves no X server, program or scale behind.
    _libc.prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def _start(name, args, **kwargs):
    process = subprocess.Popen(args, preexec_fn=_die_with_the_suite, **kwargs)
    _started.append((name, process))
    return process


def stop(process, grace=3.0):
    """Ends one process this module started: SIGTERM, then SIGKILL after the grace time."""
    if process.poll() is None:
        with contextlib.suppress(ProcessLookupError):
            process.terminate()
        try:
            process.wait(grace)
        except subprocess.TimeoutExpired:
            with contextlib.suppress(ProcessLookupError):
                process.kill()
            process.wait(5)
    if process.stdin:
        with contextlib.suppress(OSError):
            process.stdin.close()
    for name, known in list(_started):
        if known is process:
            _started.remove((name, known))


@atexit.register
def stop_all():
    while _started:
        stop(_started[-1][1])


def _on_signal(number, _frame):
    stop_all()
    raise SystemExit(128 + number)


signal.signal(signal.SIGTERM, _on_signal)


def wait_until(condition, timeout, what, interval=0.05):
    """Polls condition until it gives a true value, which is returned; fails naming what was awaited."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("waited %.1f s in vain for %s" % (timeout, what))
        time.sleep(interval)


def stays(condition, seconds, interval=0.05):
    """Whether condition holds at every poll for the given time (to see that nothing more happens)."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if not condition():
            return False
        time.sleep(interval)
    return bool(condition())


# --- X server, window managers, input ---------------------------------------------------------------


class XServer:
    """One Xvfb of one screen size with openbox managing it. Each size has a server of its own: two window
    managers on two screens of one server take the keyboard focus from each other."""

    def __init__(self, size):
        self.dir = tempfile.mkdtemp(prefix="quorvel-x-")
        self.logs = []
        read_end, write_end = os.pipe()
        # -displayfd lets the server take the first free display number and tell it, so parallel runs
        # never race for one.
        self.xvfb = _start(
            "Xvfb",
            ["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp", "-noreset", "-screen", "0",
             "%dx%dx24" % size],
            pass_fds=(write_end,),
            stdout=subprocess.DEVNULL,
            stderr=self._logfile("xvfb.log"),
        )
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 20
        while not number.endswith(b"\n"):
            if time.monotonic() > deadline or self.xvfb.poll() is not None:
                raise RuntimeError("Xvfb did not start: " + self._log("xvfb.log"))
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        self.display = ":" + number.decode().strip()
        self.screen = Screen(self, size)
        self.screen.start_window_manager()

    def _logfile(self, name):
        f = open(os.path.join(self.dir, name), "wb")
        self.logs.append(f)
        return f

    def _log(self, name):
        with contextlib.suppress(OSError), open(os.path.join(self.dir, name), "rb") as f:
            return f.read().decode(errors="replace")
        return ""

    def close(self):
        if self.screen.wm:
            stop(self.screen.wm)
        stop(self.xvfb)
        for f in self.logs:
            f.close()
        shutil.rmtree(self.dir, ignore_errors=True)


class Screen:
    def __init__(self, server, size):
        self.server = server
        self.width, self.height = size
        self.name = server.display
        self.env = dict(os.environ, DISPLAY=self.name)
        self.wm = None

    def start_window_manager(self):
        home = os.path.join(self.server.dir, "wm")
        os.makedirs(home, exist_ok=True)
        env = dict(self.env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))
        self.wm = _start(
            "openbox",
            ["openbox", "--sm-disable"],
            env=env,
            stdout=subprocess.DEVNULL,
            stderr=self.server._logfile("openbox.log"),
        )

        def managed():
            out = subprocess.run(
                ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                env=self.env,
                capture_output=True,
                text=True,
            ).stdout
            return "window id" in out

        wait_until(managed, 20, "openbox to manage screen " + self.name)

    def xdotool(self, *args):
        subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env, check=True)

    def key(self, *keys):
        """Presses and releases each key chord in turn (xdotool names: ctrl+Return, Escape, Down …), held
        for a tenth of a second as a finger does."""
        for chord in keys:
            self.xdotool("keydown", chord)
            time.sleep(0.1)
            self.xdotool("keyup", chord)
            time.sleep(0.05)

    def type(self, text):
        self.xdotool("type", "--delay", "60", text)

    def click(self, x, y, button=1):
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise AssertionError("no hand can click at (%d, %d): off the %dx%d screen" % (x, y, self.width, self.height))
        self.xdotool("mousemove", "--sync", x, y)
        # A short rest so the program sees the pointer arrive before the press, as with a hand.
        time.sleep(0.05)
        self.xdotool("click", button)

    def windows_of(self, pid):
        """(X window id, title) of each window in sight that the process with this id shows."""
        def xdotool(*args):
            return subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True).stdout

        # search exits with 1 and prints nothing when no window matches.
        found = xdotool("search", "--onlyvisible", "--pid", str(pid)).split()
        return [(window, xdotool("getwindowname", window).rstrip("\n")) for window in found]

    def double_click(self, x, y):
        self.click(x, y)
        time.sleep(0.08)
        self.xdotool("click", 1)

    def screenshot(self, path, window="root"):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        subprocess.run(
            ["import", "-display", self.name, "-window", str(window), path],
            env=self.env,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
        )
        return path


# --- What the program shows --------------------------------------------------------------------------


class Rect:
    def __init__(self, r):
        self.x, self.y, self.w, self.h = r["x"], r["y"], r["w"], r["h"]

    @property
    def right(self):
        return self.x + self.w

    @property
    def bottom(self):
        return self.y + self.h

    @property
    def center(self):
        return self.x + self.w // 2, self.y + self.h // 2

    def empty(self):
        return self.w <= 0 or self.h <= 0

    def inside(self, other):
        return (
            self.x >= other.x and self.y >= other.y and self.right <= other.right and self.bottom <= other.bottom
        )

    def __repr__(self):
        return "(%d,%d %dx%d)" % (self.x, self.y, self.w, self.h)


class Widget:
    def __init__(self, data, parent, window):
        self.data = data
        self.parent = parent
        self.window = window or self
        self.children = [Widget(c, self, self.window) for c in data.get("children", [])]

    name = property(lambda self: self.data.get("name", ""))
    cls = property(lambda self: self.data.get("class", ""))
    text = property(lambda self: self.data.get("text", ""))
    rect = property(lambda self: Rect(self.data["rect"]))
    enabled = property(lambda self: self.data.get("enabled", True))
    focus = property(lambda self: self.data.get("focus", False))
    checked = property(lambda self: self.data.get("checked"))
    title = property(lambda self: self.window.data.get("title", ""))

    def walk(self):
        yield self
        for child in self.children:
            yield from child.walk()

    def ancestors(self):
        node = self.parent
        while node:
            yield node
            node = node.parent

    def path(self):
        names = [w.name or w.cls for w in reversed(list(self.ancestors()))] + [self.name or self.cls]
        return "/".join(names)

    def find(self, name=None, cls=None, text=None):
        return [w for w in self.walk() if _matches(w, name, cls, text)]

    def rows(self):
        return self.data.get("rows", [])

    def items(self):
        return self.data.get("items", [])

    def __repr__(self):
        return "<%s %s %r %r>" % (self.cls, self.path(), self.text, self.rect)


def _matches(w, name, cls, text):
    if name is not None and w.name != name:
        return False
    if cls is not None and w.cls != cls:
        return False
    if text is not None:
        if hasattr(text, "search"):
            return bool(text.search(w.text))
        return w.text == text
    return True


def plain(text):
    """A caption as a person reads it: without the mnemonic "&", line breaks as spaces, spaces folded."""
    return re.sub(r"\s+", " ", text.replace("&&", "\0").replace("&", "").replace("\0", "&")).strip()


class Dump:
    def __init__(self, data):
        self.data = data
        self.windows = [Widget(w, None, None) for w in data["windows"]]
        self.focus = data.get("focus", "")
        self.focus_class = data.get("focusClass", "")

    def window(self, title=None, cls=None):
        found = [
            w
            for w in self.windows
            if (title is None or (title.search(w.title) if hasattr(title, "search") else w.title == title))
            and (cls is None or w.cls == cls)
        ]
        return found[0] if found else None

    def find(self, name=None, cls=None, text=None):
        return [w for top in self.windows for w in top.find(name, cls, text)]

    def section_headers(self, caption):
        """The navigation bar's header buttons with this caption (the bar keeps them in a scroll area)."""
        return [w for w in self.find(cls="QToolButton", text=caption)
                if any(a.cls == "LookBar" for a in w.ancestors())]

    def one(self, name=None, cls=None, text=None):
        found = self.find(name, cls, text)
        if len(found) != 1:
            raise AssertionError(
                "expected one widget %s, found %d: %s" % ((name, cls, text), len(found), found[:5])
            )
        return found[0]

    def texts(self):
        return [w.text for top in self.windows for w in top.walk() if w.text]

    def titles(self):
        return [w.title for w in self.windows]

    def screen(self, index=0):
        return Rect(self.data["screens"][index]["geometry"])


# --- The workstation and its folder ------------------------------------------------------------------


def password_digest(password):
    """An Argon2id digest as the workstation writes it (libsodium's interactive limits)."""
    sodium = ctypes.CDLL(ctypes.util.find_library("sodium") or "libsodium.so.23")
    if sodium.sodium_init() < 0:
        raise RuntimeError("libsodium does not start")
    sodium.crypto_pwhash_opslimit_interactive.restype = ctypes.c_size_t
    sodium.crypto_pwhash_memlimit_interactive.restype = ctypes.c_size_t
    sodium.crypto_pwhash_strbytes.restype = ctypes.c_size_t
    out = ctypes.create_string_buffer(sodium.crypto_pwhash_strbytes())
    secret = password.encode()
    result = sodium.crypto_pwhash_str(
        out,
        secret,
        ctypes.c_ulonglong(len(secret)),
        ctypes.c_ulonglong(sodium.crypto_pwhash_opslimit_interactive()),
        ctypes.c_size_t(sodium.crypto_pwhash_memlimit_interactive()),
    )
    if result != 0:
        raise RuntimeError("crypto_pwhash_str failed")
    return out.value.decode()


def write_settings(path, sections):
    with open(path, "w", encoding="utf-8") as f:
        for section, values in sections.items():
            f.write("[%s]\n" % section)
            for key, value in values.items():
                f.write("%s=%s\n" % (key, value))


class Database:
    """The workstation's SQLite file read (and before a start, prepared) as any other program would."""

    def __init__(self, path):
        self.path = path

    def _connect(self, write=False):
        uri = "file:%s?mode=%s" % (self.path, "rw" if write else "ro")
        db = sqlite3.connect(uri, uri=True, timeout=10)
        db.text_factory = bytes
        return db

    def rows(self, sql, params=()):
        db = self._connect()
        try:
            return [tuple(_decode(v) for v in row) for row in db.execute(sql, params)]
        finally:
            db.close()

    def value(self, sql, params=()):
        rows = self.rows(sql, params)
        return rows[0][0] if rows else None

    def execute(self, sql, params=()):
        db = self._connect(write=True)
        try:
            with db:
                db.execute(sql, tuple(_encode(v) for v in params))
        finally:
            db.close()

    def items(self):
        """The packed items (operation type 8), oldest first."""
        return self.rows(
            "SELECT fId, fGoodId, fQtty, fBarCode, fAcct, fNote FROM tblOperations "
            "WHERE fOperType = 8 ORDER BY fId"
        )


def _server_connection():
    if os.path.isfile(SERVER):
        with open(SERVER, encoding="utf-8") as f:
            return next(line.strip() for line in f if line.startswith("host="))
    return SERVER


class ServerDatabase(Database):
    """A scenario's database on the cluster, read with the same statements as the file: "?" becomes the
    driver's placeholder, and texts come back as texts. Made from the database file at path, or left
    empty for a workstation to fill when it connects."""

    _serial = 0

    def __init__(self, path=None):
        import psycopg2  # only the server runs need it

        self._driver = psycopg2
        super().__init__(path)
        ServerDatabase._serial += 1
        self.name = "acceptance_%d_%d" % (os.getpid(), ServerDatabase._serial)
        self.cluster = _server_connection()
        self.connection = re.sub(r"dbname=\S+", "dbname=" + self.name, self.cluster)
        self._admin("CREATE DATABASE %s" % self.name)
        atexit.register(self._admin, "DROP DATABASE IF EXISTS %s WITH (FORCE)" % self.name)
        if path:
            subprocess.run(
                [os.path.join(BIN_DIR, "quorvel-import"), path, "--server", self.connection],
                check=True,
                stdout=subprocess.DEVNULL,
            )
        print("\n  on the server: database %s" % self.name, flush=True)

    def login(self):
        """The connection's keys (host, port, dbname, user), as an operator types them into a dialog."""
        return dict(part.split("=", 1) for part in self.connection.split())

    def _admin(self, sql):
        db = self._driver.connect(self.cluster)
        try:
            db.autocommit = True
            db.cursor().execute(sql)
        finally:
            db.close()

    def _run(self, sql, params, fetch):
        db = self._driver.connect(self.connection)
        try:
            with db, db.cursor() as cursor:
                cursor.execute(sql.replace(TEXT, "?").replace("?", "%s"), params)
                return cursor.fetchall() if fetch else None
        finally:
            db.close()

    def rows(self, sql, params=()):
        return [tuple(row) for row in self._run(sql, params, True)]

    def execute(self, sql, params=()):
        self._run(sql, params, False)


def _decode(value):
    return value.decode(ENCODING) if isinstance(value, bytes) else value


def _encode(value):
    return value.encode(ENCODING) if isinstance(value, str) else value


class Scale:
    """scale-sim speaking the workstation's BTA-60 protocol on a pseudo-terminal reached by a fixed link."""

    def __init__(self, link, weight=0.0):
        self.link = link
        self.weight_kg = weight
        self.process = None
        self.log = open(link + ".log", "ab")
        self.plug()

    def plug(self):
        self.process = _start(
            "scale-sim",
            [
                os.path.join(BIN_DIR, "scale-sim"),
                "--protocol",
                "bta60",
                "--link",
                self.link,
                "--weight",
                "%.3f" % self.weight_kg,
            ],
            stdin=subprocess.PIPE,
            stdout=self.log,
            stderr=self.log,
        )
        wait_until(lambda: os.path.islink(self.link) or self.process.poll() is not None, 10, "the scale's link")
        if self.process.poll() is not None:
            raise RuntimeError("scale-sim ended at once")

    def send(self, line):
        self.process.stdin.write((line + "\n").encode())
        self.process.stdin.flush()

    def weight(self, kg):
        self.weight_kg = kg
        self.send("weight %.3f" % kg)

    def unload(self):
        self.weight_kg = 0.0
        self.send("unload")

    def pull(self):
        """The cable pulled: the simulator ends and its pseudo-terminal with it."""
        self.send("quit")
        try:
            self.process.wait(5)
        finally:
            stop(self.process)
        wait_until(lambda: not os.path.lexists(self.link), 5, "the scale's link to go")

    def close(self):
        if self.process:
            stop(self.process)
        self.log.close()


class Workstation:
    """The real Quorvel binary copied into a folder of its own, so settings, database, Formats and the
    label PDFs stay there."""

    def __init__(self, screen, folder):
        self.screen = screen
        self.folder = folder
        self.binary = os.path.join(folder, "Quorvel")
        self.database = Database(os.path.join(folder, "sqldbquorvel.sl3"))
        self.labels = os.path.join(folder, "labels")
        self.geometry = os.path.join(folder, "widgets.json")
        self.process = None
        self.env = {}  # more of the program's environment (a CUPS server of the scenario's own)
        self.log_path = os.path.join(folder, "workstation.log")
        os.makedirs(folder, exist_ok=True)
        shutil.copy2(os.path.join(BIN_DIR, "Quorvel"), self.binary)
        if not os.path.isdir(os.path.join(folder, "Formats")):
            shutil.copytree(os.path.join(BIN_DIR, "Formats"), os.path.join(folder, "Formats"))

    def settings(self, **overrides):
        """settings.ini: this folder's database, labels as PDF files here, the scale on ./scale."""
        sections = {
            "DB": {"PathToDB": self.database.path},
            "SKIN": {"SkinActive": 0},
            "COMPORT": {"COMNAME": os.path.join(self.folder, "scale"), "VESTYPE": 0},
            "GLOBAL": {
                "PrintCount": 1,
                "ComboBoxIsGross": 0,
                "AutoCount": 1,
                "workWithoutConteyner": 0,
                "AvtomatON": 0,
                "NotUseSysData": 1,
                "isEkran800480": 0,
            },
            "PRINT": {"PdfFolder": self.labels},
        }
        if isinstance(self.database, ServerDatabase):
            sections["DB"].update({"Engine": "postgresql", "Server": self.database.connection})
        for key, value in overrides.items():
            section, name = key.split("__")
            sections.setdefault(section, {})[name] = value
        write_settings(os.path.join(self.folder, "settings.ini"), sections)

    def start(self):
        runtime = os.path.join(self.folder, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        env = dict(
            self.screen.env,
            QT_QPA_PLATFORM="xcb",
            HOME=self.folder,
            XDG_RUNTIME_DIR=runtime,
            XDG_CONFIG_HOME=os.path.join(self.folder, ".config"),
            XDG_DATA_HOME=os.path.join(self.folder, ".local", "share"),
            # A system locale that is not Russian: the interface must be Russian all the same.
            LANG="C.UTF-8",
            QT_ACCESSIBILITY="0",
            NO_AT_BRIDGE="1",
        )
        for name in ("QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR"):
            env.pop(name, None)
        env.update(self.env)
        with contextlib.suppress(FileNotFoundError):
            os.remove(self.geometry)
        self.log = open(self.log_path, "ab")
        self.process = _start(
            "Quorvel",
            [self.binary, "--dump-widget-geometry", self.geometry],
            env=env,
            cwd=self.folder,
            stdout=self.log,
            stderr=self.log,
        )
        wait_until(lambda: os.path.exists(self.geometry) or self.process.poll() is not None, 30, "the first dump")
        self.require_running()
        return self

    def require_running(self):
        if self.process.poll() is not None:
            raise AssertionError("the workstation ended (code %s): %s" % (self.process.returncode, self.log_text()))

    def log_text(self):
        with contextlib.suppress(OSError), open(self.log_path, "rb") as f:
            return f.read()[-4000:].decode(errors="replace")
        return ""

    def _read_dump(self):
        with contextlib.suppress(OSError, ValueError), open(self.geometry, "rb") as f:
            return json.load(f)
        return None

    def dump(self):
        """What the program shows now: it writes its widgets on SIGUSR1; this waits for the new file."""
        self.require_running()
        before = (self._read_dump() or {}).get("seq", 0)
        self.process.send_signal(signal.SIGUSR1)
        fresh = wait_until(
            lambda: (lambda d: d if d and d.get("seq", 0) > before else None)(self._read_dump())
            or (self.require_running() and None),
            10,
            "the workstation to describe its windows",
            interval=0.02,
        )
        return Dump(fresh)

    def wait_for(self, condition, timeout, what):
        """Polls the program's windows until condition(dump) is true; returns that dump."""
        last = [None]

        def check():
            last[0] = self.dump()
            return last[0] if condition(last[0]) else None

        try:
            return wait_until(check, timeout, what, interval=0.1)
        except AssertionError as e:
            shown = last[0].texts()[:60] if last[0] else []
            raise AssertionError("%s; windows %s; texts %s" % (e, last[0].titles() if last[0] else [], shown))

    def main_window(self):
        """The X window id of the main window, once the window manager shows it."""
        title = self.wait_for(lambda d: d.window(cls="TFMain"), 10, "the main window").window(cls="TFMain").title

        def found():
            windows = [window for window, name in self.screen.windows_of(self.process.pid) if name == title]
            return windows if len(windows) == 1 else None

        return wait_until(found, 5, "one X window titled %r" % title)[0]

    def bring_to_front(self):
        """Activates the main window, so that keys reach this workstation rather than another one on the
        same screen; the window manager hands the focus on to its modal dialog, if one is open."""
        self.screen.xdotool("windowactivate", self.main_window())
        return self.wait_for(lambda d: any(w.data.get("active") for w in d.windows), 5, "a window of it active")

    def click(self, widget):
        self.screen.click(*widget.rect.center)

    def click_rect(self, rect_data):
        self.screen.click(*Rect(rect_data).center)

    def label_files(self, prefix=""):
        if not os.path.isdir(self.labels):
            return []
        return sorted(f for f in os.listdir(self.labels) if f.endswith(".pdf") and f.startswith(prefix))

    def item_labels(self, item_id, timeout=15):
        """The item's label files once the first is there: labels leave the queue after the commit."""
        prefix = "item-%s-" % item_id
        wait_until(lambda: self.label_files(prefix), timeout, "the label of item %s" % item_id)
        return self.label_files(prefix)

    def stop(self):
        if self.process:
            stop(self.process)
            self.process = None
            self.log.close()


def pdf_text(path):
    return subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True, text=True).stdout


def pdf_barcodes(path):
    """The barcodes a scanner reads from a label, printed at a thermal printer's resolution."""
    with tempfile.TemporaryDirectory() as work:
        image = os.path.join(work, "label")
        subprocess.run(["pdftoppm", "-r", "203", "-png", "-singlefile", path, image], check=True)
        out = subprocess.run(["zbarimg", "--raw", "-q", image + ".png"], capture_output=True, text=True).stdout
    return [line.strip() for line in out.splitlines() if line.strip()]


# --- The suite's shared state and the scenario base class ---------------------------------------------

_servers = {}
_template_db = None


def server(size):
    """The suite's X server of that screen size, started on first use."""
    if not _servers:
        # Evidence of an earlier run would mislead.
        shutil.rmtree(os.path.join(OUT_DIR, "failed"), ignore_errors=True)
        shutil.rmtree(SHOTS_DIR, ignore_errors=True)
    if size not in _servers:
        _servers[size] = XServer(size)
        atexit.register(_servers[size].close)
    return _servers[size]


# Mends of faults found with real keys that have not reached this branch yet, by name. A check that needs
# one is left out (and says so) until the mend lands and its name is taken off this list.
AWAITED_MENDS = {}


GOODS = [
    # (fId, name, code, scale code, price, tare, shelf life days, barcode template)
    (2, "Сыр Российский", "201", "21", 450.0, 0.0, 30, "23CCCCCWWWWW"),
    (3, "Колбаса Докторская", "302", "32", 520.5, 0.0, 10, "23CCCCCWWWWW"),
    (4, "Масло сливочное", "403", "43", 780.0, 0.0, 20, "23CCCCCWWWWW"),
]
OPERATOR, PASSWORD = "oper", "2580"


def add_good(db, good):
    """A row of GOODS into the catalogue of a database file, with the label template the suite prints."""
    good_id, name, code, scale_code, price, tara, days, template = good
    db.execute(
        "INSERT INTO tblGoodName (fId, fCode, fVesCode, fName, fPrice, fTara, fDateExpire, fFormatBC, "
        "fTypeBC, fEtiketka) VALUES (?,%s,%s,%s,?,?,?,%s,0,'good-format-60x40.fr3')" % ((TEXT,) * 4),
        (good_id, code, scale_code, name, price, tara, days, template),
    )


def template_database():
    """A database made by the workstation itself on a first start (the program creates its file with
    every table and seed row), then given three more goods and a second operator with a password, so the
    sign-in dialog appears. Made once for the suite; each scenario works on a copy."""
    global _template_db
    if _template_db:
        return _template_db
    folder = tempfile.mkdtemp(prefix="quorvel-first-start-")
    atexit.register(shutil.rmtree, folder, True)
    ws = Workstation(server(OFFICE_SCREEN).screen, folder)
    ws.settings(DB__PathToDB="")
    ws.start()
    try:
        ws.wait_for(lambda d: d.find(name="sListView1"), 30, "the packing page after the first start")
    finally:
        ws.stop()
    db = ws.database
    for good in GOODS:
        add_good(db, good)
    db.execute(
        "INSERT INTO tblUsers (fLogin, fFullName, fPass, fRights) VALUES (%s,%s,%s,?)" % ((TEXT,) * 3),
        (OPERATOR, "Фасовщик смены", password_digest(PASSWORD), 0x0FFFFFFF),
    )
    _template_db = db.path
    return _template_db


class Scenario(unittest.TestCase):
    """One workstation in a fresh folder with a copy of the suite's database (more with
    add_workstation). step() names what runs, so a failure keeps a screenshot named after scenario and
    step, with the programs' logs beside it."""

    screen_size = OFFICE_SCREEN
    scale_at_start = 0.0
    # With a server given, the workstation starts on a database there made from its file; a scenario
    # that goes to the server through the program's own menu says False and starts on the file.
    starts_on_server = True

    def setUp(self):
        self.scenario = self.id().split(".")[-1]
        self.current_step = "start"
        self.screen = server(self.screen_size).screen
        self.workstations = []
        self.scales = []
        self.scale = None
        self.addCleanup(self._clean)
        self.ws = self.add_workstation()
        self.folder = self.ws.folder
        if SERVER and self.starts_on_server:
            self.ws.database = ServerDatabase(self.ws.database.path)

    def add_workstation(self):
        """A workstation of its own folder with a copy of the suite's database, on the scenario's screen."""
        ws = Workstation(self.screen, tempfile.mkdtemp(prefix="quorvel-%s-" % self.scenario))
        self.workstations.append(ws)
        shutil.copy2(template_database(), ws.database.path)
        return ws

    def start_scale(self, ws=None):
        """The simulated scale on the link in the workstation's folder (the first workstation's unless
        another is given)."""
        ws = ws or self.ws
        scale = Scale(os.path.join(ws.folder, "scale"), self.scale_at_start)
        self.scales.append(scale)
        if ws is self.ws:
            self.scale = scale
        return scale

    def mended(self, mend):
        """Whether the program has this mend; if not, the check that needs it is reported as left out."""
        if mend in AWAITED_MENDS:
            print("\n  left out until mended: %s (%s)" % (mend, AWAITED_MENDS[mend]), flush=True)
            return False
        return True

    def needs(self, mend):
        if not self.mended(mend):
            self.skipTest("waits for the mend: %s" % AWAITED_MENDS[mend])

    def sign_in(self, ws=None):
        """The sign-in dialog with real keys: the second login of the list, its password, Enter."""
        ws = ws or self.ws
        # With two operators the focus starts on the login list.
        ws.wait_for(lambda d: d.window(cls="TFPasw") and d.focus == "PassEdit", 20, "the sign-in dialog")
        self.screen.key("Down")
        ws.wait_for(lambda d: d.one(name="PassEdit").text == OPERATOR, 5, "the login " + OPERATOR)
        self.screen.key("Tab")
        self.screen.type(PASSWORD)
        if self.mended("password-mask-star"):
            ws.wait_for(lambda d: d.one(name="EdirPassw").text == "*" * len(PASSWORD), 5, "the password as *")
        self.screen.key("Return")
        # Keys reach the main window once the window manager has given it the focus back.
        return ws.wait_for(
            lambda d: d.find(name="sListView1") and d.window(cls="TFMain").data.get("active") and d.focus,
            20,
            "the packing page with the focus",
        )

    def main_weight(self, dump):
        """The weight display of the main window's "Весы" tab."""
        shown = [w for w in dump.find(name="LabelVes") if any(a.name == "sTabSheetVes" for a in w.ancestors())]
        return shown[0].text if shown else None

    def wait_weight(self, kg, ws=None):
        text = kg if isinstance(kg, str) else "%.3f" % kg
        (ws or self.ws).wait_for(lambda d: self.main_weight(d) == text, 10, "the scale display to show " + text)

    def goods_row(self, dump, number):
        """The row of the goods list whose first cell is this number."""
        goods = dump.one(name="sListView1")
        for row in goods.rows():
            if row["cells"][0] == str(number):
                return row
        raise AssertionError("no row numbered %s in the goods list: %s" % (number, goods.rows()))

    def open_page(self, section, button, page, ws=None):
        """A page by its button in the navigation bar, its section opened first when the button is hidden."""
        ws = ws or self.ws
        dump = ws.dump()
        if not dump.find(name=button):
            header = dump.section_headers(section)
            ws.click(header[0])
            dump = ws.wait_for(lambda d: d.find(name=button), 5, "the section " + section)
        ws.click(dump.one(name=button))
        return ws.wait_for(lambda d: d.find(cls=page), 10, "the page " + page)

    def _clean(self):
        for ws in self.workstations:
            ws.stop()
        for scale in self.scales:
            scale.close()
        for ws in self.workstations:
            shutil.rmtree(ws.folder, ignore_errors=True)

    def keep_evidence(self, step):
        """A screenshot named after scenario and step, and each program's log, settings and last widget
        dump beside it (the second workstation's in workstation-2 …), in the build tree."""
        self.shot("FAILED-" + step)
        where = os.path.join(OUT_DIR, "failed", self.scenario)
        for number, ws in enumerate(self.workstations, 1):
            folder = where if number == 1 else os.path.join(where, "workstation-%d" % number)
            os.makedirs(folder, exist_ok=True)
            for name in ("workstation.log", "widgets.json", "settings.ini", "scale.log"):
                with contextlib.suppress(OSError):
                    shutil.copy2(os.path.join(ws.folder, name), folder)

    @contextlib.contextmanager
    def step(self, name):
        self.current_step = name
        try:
            yield
        except unittest.SkipTest:
            raise
        except BaseException:
            self.keep_evidence(name)
            raise

    def shot(self, name, directory=None, window="root"):
        """A screenshot of the whole screen, or of one X window: <scenario>-<name>.png, or <name>.png in a
        folder of its own."""
        safe = re.sub(r"[^A-Za-z0-9_.-]+", "-", name).strip("-")
        file = "%s.png" % safe if directory else "%s-%s.png" % (self.scenario, safe)
        return self.screen.screenshot(os.path.join(directory or SHOTS_DIR, file), window)
