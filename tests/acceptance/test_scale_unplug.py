"""The scale's cable pulled and plugged back in the middle of automatic packing: the workstation shows the
loss, takes the scale back by itself, and creates exactly one item per load, none for a load that was
already packed before the cable came out."""

from harness import Scenario, stays, wait_until

QUIET = 1.5


class ScaleUnplugTest(Scenario):
    def setUp(self):
        super().setUp()
        # Without containers, automatic packing switches on when the page opens.
        self.ws.settings(GLOBAL__workWithoutConteyner=1, GLOBAL__AvtomatON=1)
        self.start_scale()
        self.ws.start()

    def count(self):
        return len(self.ws.database.items())

    def one_more(self, before, what):
        wait_until(lambda: self.count() == before + 1, 10, what)
        self.assertTrue(stays(lambda: self.count() == before + 1, QUIET), what + ": more than one item")

    def test_pulled_and_plugged_back(self):
        ws = self.ws

        with self.step("sign-in"):
            self.sign_in()
            ws.wait_for(lambda d: d.find(name="sLabelVibroust"), 10, "automatic packing on at the start")
            self.wait_weight(0)

        with self.step("first-load"):
            self.scale.weight(0.300)
            self.one_more(0, "an item for the first load")

        with self.step("pulled-with-the-load-on"):
            self.scale.pull()
            self.wait_weight("откл.")
            self.assertEqual(self.count(), 1)

        with self.step("plugged-back-with-the-load-on"):
            # The same load is still on the scale: it was packed already, so no item comes of it.
            self.scale.plug()
            self.wait_weight(0.300)
            self.assertTrue(stays(lambda: self.count() == 1, QUIET), "the packed load packed again")
            dump = ws.dump()
            self.assertTrue(dump.find(name="sLabelVibroust"), "automatic packing still on")

        with self.step("next-load-after-unloading"):
            self.scale.unload()
            self.wait_weight(0)
            self.scale.weight(0.420)
            self.one_more(1, "an item for the load after the reconnection")

        with self.step("pulled-empty-and-plugged-back"):
            self.scale.unload()
            self.wait_weight(0)
            self.scale.pull()
            self.wait_weight("откл.")
            self.scale.plug()
            self.wait_weight(0)
            self.scale.weight(0.515)
            self.one_more(2, "an item for the first load after an empty reconnection")

        items = ws.database.items()
        self.assertEqual([round(i[2], 3) for i in items], [0.300, 0.420, 0.515])
        for item in items:
            self.assertEqual(len(ws.item_labels(item[0])), 1, "labels of item %s" % item[0])
