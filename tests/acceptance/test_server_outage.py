"""The shop's database server stopped for half a minute in the middle of automatic packing, and started
again: the station says so in its alert area, never in a box, its weight display keeps following the
scale, and once the server is back the load on the scale is packed with no key pressed and no window left
open; packing then goes on as before."""

import os
import subprocess
import unittest

from harness import SERVER, SOURCE_DIR, Scenario, stays, wait_until

OUTAGE_SECONDS = 30
QUIET = 1.5


@unittest.skipUnless(SERVER and os.path.isfile(SERVER), "the test cluster's file is not given (QUORVEL_ACCEPTANCE_SERVER)")
class ServerOutageTest(Scenario):
    def setUp(self):
        super().setUp()
        # Without containers, automatic packing switches on when the page opens.
        self.ws.settings(GLOBAL__workWithoutConteyner=1, GLOBAL__AvtomatON=1)
        self.start_scale()
        self.ws.start()
        self.outage = None

    def count(self):
        return len(self.ws.database.items())

    def server_socket(self):
        with open(SERVER, encoding="utf-8") as f:
            folder = next(line.split(" ", 2)[2].strip() for line in f if line.startswith("# folder "))
        return os.path.join(folder, ".s.PGSQL.5432")

    def alerts(self, dump):
        area = dump.find(name="alertArea")
        return [row["cells"][0] for row in area[0].rows()] if area else []

    def no_box(self, dump, when):
        self.assertIsNone(dump.window(cls="QMessageBox"), "a box %s: %s" % (when, dump.texts()[:20]))
        self.assertEqual(dump.titles(), [dump.window(cls="TFMain").title], "a window left open " + when)

    def test_packing_resumes_after_the_server_was_stopped(self):
        ws = self.ws

        with self.step("sign-in"):
            self.sign_in()
            ws.wait_for(lambda d: d.find(name="sLabelVibroust"), 10, "automatic packing on at the start")
            self.wait_weight(0)

        with self.step("packing-before"):
            self.scale.weight(0.300)
            wait_until(lambda: self.count() == 1, 10, "an item for the first load")
            self.scale.unload()
            self.wait_weight(0)

        with self.step("server-stopped"):
            self.outage = subprocess.Popen(
                [os.path.join(SOURCE_DIR, "..", "..", "scripts", "pg-cluster"), "restart", SERVER, "--down",
                 str(OUTAGE_SECONDS)],
                stdout=subprocess.DEVNULL,
            )
            self.addCleanup(self.outage.wait, 120)
            wait_until(lambda: not os.path.exists(self.server_socket()), 20, "the server to stop")
            self.scale.weight(0.420)
            dump = ws.wait_for(lambda d: self.alerts(d), 15, "the outage told in the alert area")
            self.assertIn("сервер", " ".join(self.alerts(dump)).lower())
            self.no_box(dump, "during the outage")

        with self.step("display-follows-the-scale-during-the-outage"):
            self.scale.weight(0.425)
            self.wait_weight(0.425)
            dump = ws.dump()
            self.assertEqual(len(self.alerts(dump)), 1, "the refused presses told once: %s" % self.alerts(dump))
            self.no_box(dump, "after repeated refused presses")

        with self.step("server-back"):
            self.assertEqual(self.outage.wait(OUTAGE_SECONDS + 60), 0, "the server did not start again")
            wait_until(lambda: self.count() == 2, 30, "the load packed once the server is back, no key pressed")
            self.assertTrue(stays(lambda: self.count() == 2, QUIET), "the load packed more than once")
            dump = ws.wait_for(lambda d: not self.alerts(d), 10, "the alert gone with its cause")
            self.no_box(dump, "after the outage")

        with self.step("packing-after"):
            self.scale.unload()
            self.wait_weight(0)
            self.scale.weight(0.515)
            wait_until(lambda: self.count() == 3, 10, "an item for the load after the outage")

        items = ws.database.items()
        self.assertEqual([round(i[2], 3) for i in items], [0.300, 0.425, 0.515])
        for item in items:
            self.assertEqual(len(ws.item_labels(item[0])), 1, "labels of item %s" % item[0])
