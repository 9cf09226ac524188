"""Printers and print servers that fail while the operator packs: the window keeps answering keys, the
label's job is marked failed with a reason the operator can read, and «Повторить» in the label queue
window prints it again, once."""

import os
import socket
import struct
import threading
import time

from harness import Scenario, stays, wait_until

# What a ready ZPL printer answers to ~HS: three status strings.
ZPL_READY = (
    b"\x02030,0,0,0320,000,0,0,0,000,0,0,0\x03\r\n"
    b"\x02001,0,0,0,0,2,4,0,00000000,1,000\x03\r\n"
    b"\x021234,0\x03\r\n"
)


class ResettingZplPrinter:
    """A ZPL printer on a loopback port that answers its status question and resets the connection in
    the middle of the first job; the jobs after it it takes whole."""

    def __init__(self, reset_after=200):
        self.reset_after = reset_after
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(8)
        self.listener.settimeout(0.2)
        self.port = self.listener.getsockname()[1]
        self.connections = 0
        self.jobs = []  # the data of every connection taken whole
        self.stopping = False
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def _serve(self):
        while not self.stopping:
            try:
                connection, _ = self.listener.accept()
            except socket.timeout:
                continue
            self.connections += 1
            first = self.connections == 1
            data = b""
            connection.settimeout(5)
            try:
                while True:
                    chunk = connection.recv(65536)
                    if not chunk:
                        break
                    data += chunk
                    if b"~HS" in chunk:
                        connection.sendall(ZPL_READY)
                    if first and len(data) >= self.reset_after:
                        # A reset, not a close: the rest of the job is thrown away.
                        connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
                        break
            except OSError:
                pass
            connection.close()
            if not first:
                self.jobs.append(data)

    def close(self):
        self.stopping = True
        self.thread.join(5)
        self.listener.close()


class HangingScheduler:
    """A CUPS scheduler's socket that takes every connection and never says a word."""

    def __init__(self, folder):
        self.path = os.path.join(folder, "cups.sock")
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(self.path)
        self.listener.listen(128)

    def close(self):
        self.listener.close()


def status_line(dump):
    return " ".join(w.text for w in dump.find(name="StatusPanel3"))


class LabelFaultsTest(Scenario):
    def start_station(self, **settings):
        # Without containers a press packs at once.
        self.ws.settings(PRINT__PdfFolder="", GLOBAL__workWithoutConteyner=1, **settings)
        self.start_scale()
        self.ws.start()
        self.sign_in()
        self.wait_weight(0)

    def load(self, kg):
        self.scale.weight(kg)
        self.wait_weight(kg)

    def pack_one(self):
        """Picks the first good, puts a load on the scale and presses Ctrl+Enter: one item."""
        ws = self.ws
        ws.click_rect(ws.dump().one(name="sListView1").rows()[0]["rect"])
        self.load(0.512)
        before = len(ws.database.items())
        self.screen.key("ctrl+Return")
        wait_until(lambda: len(ws.database.items()) == before + 1, 10, "the item stored")
        return ws.database.items()[-1]

    def test_a_cups_scheduler_that_hangs(self):
        scheduler = HangingScheduler(self.folder)
        self.addCleanup(scheduler.close)
        self.ws.env["CUPS_SERVER"] = scheduler.path
        ws = self.ws

        with self.step("sign-in"):
            self.start_station(PRINT__PrinterName="labels")

        with self.step("the-window-answers-while-the-job-waits-on-cups"):
            ws.click_rect(ws.dump().one(name="sListView1").rows()[0]["rect"])
            self.load(0.512)
            self.screen.key("ctrl+Return")
            # The label is in the hands of a scheduler that never answers; the next key is handled at
            # once (a window waiting on the scheduler would take its whole timeout, seconds, for it).
            sent = time.monotonic()
            self.screen.key("Down")
            ws.wait_for(lambda d: d.one(name="sListView1").data.get("currentRow") == 1, 10, "the Down key handled")
            answered = time.monotonic() - sent
            print("\n  key handled %.0f ms after it was sent, the label waiting on CUPS" % (answered * 1000), flush=True)
            self.assertLess(answered, 1.5, "the window waited on the scheduler")
            self.assertEqual(len(ws.database.items()), 1, "the item stored")

        with self.step("the-job-is-marked-failed"):
            dump = ws.wait_for(lambda d: "не напечатана" in status_line(d), 20, "the failure in the status bar")
            line = status_line(dump)
            self.assertIn("не ответил", line)
            self.assertNotIn("Success", line)
            self.assertEqual([w.title for w in dump.windows if w.cls != "TFMain"], [], "a window opened")

    def test_a_zpl_printer_that_resets_mid_job(self):
        printer = ResettingZplPrinter()
        self.addCleanup(printer.close)
        ws = self.ws

        with self.step("sign-in"):
            self.start_station(
                PRINT__PrinterLanguage="zpl", PRINT__PrinterUri="tcp://127.0.0.1:%d" % printer.port
            )

        with self.step("the-job-fails"):
            self.pack_one()
            dump = ws.wait_for(lambda d: "сбросил соединение" in status_line(d), 20, "the reset in the status bar")
            self.assertIn("не напечатана", status_line(dump))
            # Part of it may have printed: it is not sent again by itself.
            self.assertTrue(stays(lambda: printer.connections == 1, 5), "the job went again by itself")

        with self.step("the-queue-window-lists-it-failed"):
            ws.click(ws.dump().one(name="LabelQueueButton"))
            dump = ws.wait_for(
                lambda d: d.window(title="Очередь этикеток") and d.one(name="LabelQueueTable").rows(),
                10,
                "the label queue window",
            )
            row = dump.one(name="LabelQueueTable").rows()[0]
            self.assertEqual(row["cells"][3], "ошибка")
            self.assertIn("сбросил соединение", row["cells"][4])

        with self.step("retry-prints-it-once"):
            ws.click_rect(row["rect"])
            ws.wait_for(lambda d: d.one(name="LabelQueueTable").rows()[0].get("selected"), 5, "the job chosen")
            ws.click(ws.dump().one(name="LabelQueueRetry"))
            wait_until(lambda: len(printer.jobs) == 1, 20, "the label printed again")
            self.assertTrue(stays(lambda: len(printer.jobs) == 1, 3), "printed more than once")
            self.assertTrue(printer.jobs[0].rstrip().endswith(b"^XZ"), "the whole label")
            ws.wait_for(
                lambda d: d.one(name="LabelQueueTable").rows()[0]["cells"][3] == "отправлена", 10, "the job sent"
            )
