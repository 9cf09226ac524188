"""A shift at the packing table, with real keys and clicks: one press, one item; one press, one label."""

import os
import re

from harness import OPERATOR, Scenario, pdf_barcodes, pdf_text, plain, stays, wait_until

# How long nothing more may happen after an action before it counts as done once.
QUIET = 1.5


class ShiftTest(Scenario):
    def setUp(self):
        super().setUp()
        self.ws.settings()
        self.start_scale()
        self.ws.start()

    # --- what the screen and the files say --------------------------------------------------------------

    def load(self, kg):
        self.scale.weight(kg)
        self.wait_weight(kg)

    def unload(self):
        self.scale.unload()
        self.wait_weight(0)

    def others(self, dump):
        """Windows other than the main window: message boxes, questions, menus."""
        return [w for w in dump.windows if w.cls != "TFMain"]

    def items(self):
        return self.ws.database.items()

    def exactly(self, count_now, expected, what):
        """count_now() reaches expected and stays there, with no window popping up meanwhile."""
        wait_until(lambda: count_now() == expected, 10, what)
        self.assertTrue(stays(lambda: count_now() == expected, QUIET), what + ": more than once")
        dump = self.ws.dump()
        self.assertEqual([w.title for w in self.others(dump)], [], what + ": a window popped up")

    def focus_on(self, name):
        dump = self.ws.dump()
        self.assertEqual(dump.focus, name, "the focus")

    def item_labels(self, item_id):
        return self.ws.label_files("item-%s-" % item_id)

    def check_label(self, item):
        item_id, good_id, qtty, barcode = item[:4]
        files = self.item_labels(item_id)
        self.assertEqual(len(files), 1, "labels of item %s" % item_id)
        path = os.path.join(self.ws.labels, files[0])
        self.assertEqual(pdf_barcodes(path), [barcode], "the barcode a scanner reads from " + files[0])
        text = plain(pdf_text(path))
        good = self.ws.database.value("SELECT fName FROM tblGoodName WHERE fId = ?", (good_id,))
        self.assertIn(good, text)
        net = re.search(r"Вес нетто:\s*([0-9]+(?:[.,][0-9]+)?)", text)
        self.assertTrue(net, "the net weight on the label: " + text)
        self.assertAlmostEqual(float(net.group(1).replace(",", ".")), qtty, places=3)

    def refuse_typed_weight(self, weight):
        """A weight typed into "Вес вручную" that no item can carry: a message naming the field, no item."""
        ws = self.ws
        before = len(self.items())
        ws.click(ws.dump().one(name="EVes"))
        ws.wait_for(lambda d: d.focus == "EVes", 5, "the focus in the typed weight")
        self.screen.type(weight)
        self.screen.key("ctrl+Return")

        def refusal(d):
            return [w for w in self.others(d) if any("Вес вручную" in x.text for x in w.walk())]

        dump = ws.wait_for(refusal, 5, "the refusal of %s kg" % weight)
        self.assertEqual(len(self.others(dump)), 1, "one message")
        self.screen.key("Return")
        ws.wait_for(lambda d: len(d.windows) == 1, 5, "the message closed")
        self.assertEqual(len(self.items()), before, "an item stored with %s kg" % weight)
        ws.click(ws.dump().one(name="EVes"))
        self.screen.xdotool("key", "--delay", "20", "--repeat", len(weight) + 2, "End", "BackSpace")
        ws.wait_for(lambda d: d.one(name="EVes").text == "", 5, "the typed weight erased")

    def press_ctrl_enter_for_one_item(self, what):
        before = len(self.items())
        self.screen.key("ctrl+Return")
        self.exactly(lambda: len(self.items()), before + 1, what)
        item = self.items()[-1]
        wait_until(lambda: self.item_labels(item[0]), 10, "the label of item %s" % item[0])
        return item

    # --- the shift --------------------------------------------------------------------------------------

    def test_shift(self):
        self.needs("hot-keys-once")
        ws, screen = self.ws, self.screen

        with self.step("sign-in"):
            dump = self.sign_in()
            status = " ".join(w.text for w in dump.find() if any(a.name == "StatusBar1" for a in w.ancestors()))
            self.assertIn(OPERATOR + " (", status)
            self.wait_weight(0)

        with self.step("pick-by-click"):
            dump = ws.dump()
            ws.click_rect(self.goods_row(dump, 2)["rect"])
            ws.wait_for(lambda d: self.goods_row(d, 2).get("selected"), 5, "good 2 selected")
            self.focus_on("sListView1")

        with self.step("ctrl-n-chooses-a-type"):
            screen.key("ctrl+n")
            dump = ws.wait_for(lambda d: d.window(cls="QMenu"), 5, "the container type menu")
            menu = dump.window(cls="QMenu")
            entry = [i for i in menu.items() if i["text"] == "Служебный контейнер"]
            self.assertEqual(len(entry), 1, menu.items())
            ws.click_rect(entry[0]["rect"])
            count = lambda: ws.database.value("SELECT count(*) FROM tblBox")
            self.exactly(count, 1, "one container opened")
            self.box = ws.database.value("SELECT max(fId) FROM tblBox")
            ws.wait_for(lambda d: d.one(name="sLabelOpened").text == "Открыт", 5, "the container shown open")

        with self.step("ctrl-enter-on-the-goods-list"):
            self.load(0.512)
            self.focus_on("sListView1")
            item = self.press_ctrl_enter_for_one_item("Ctrl+Enter on the goods list")
            self.assertEqual(item[1:3], (2, 0.512))
            self.assertEqual(item[4], self.box)
            self.check_label(item)

        with self.step("ctrl-enter-in-an-edit-field"):
            self.unload()
            dump = ws.dump()
            ws.click(dump.one(name="CheckBoxAcess"))
            dump = ws.wait_for(lambda d: d.find(name="ENote"), 5, "the manual values panel")
            ws.click(dump.one(name="ENote"))
            ws.wait_for(lambda d: d.focus == "ENote", 5, "the focus in the note field")
            screen.type("note-a")
            self.load(0.734)
            item = self.press_ctrl_enter_for_one_item("Ctrl+Enter in the note field")
            self.assertEqual(item[1:3], (2, 0.734))
            self.assertEqual(item[5], "note-a")
            self.check_label(item)
            if self.mended("typed-weight-limit"):
                self.unload()
                self.refuse_typed_weight("99999999999999999999")
            # Manual values off again; the goods list takes the focus back.
            ws.click(ws.dump().one(name="CheckBoxAcess"))
            ws.wait_for(lambda d: not d.find(name="ENote") and d.focus == "sListView1", 5, "the panel hidden")

        with self.step("pick-by-number-then-ctrl-enter"):
            self.unload()
            self.load(0.300)
            self.focus_on("sListView1")
            # The number and the key follow each other at once, within the search box's second: the item
            # is stored under the good the list shows.
            screen.type("3")
            if self.mended("number-search-loads-at-once"):
                item = self.press_ctrl_enter_for_one_item("Ctrl+Enter right after typing a number")
                self.assertEqual(item[1:3], (3, 0.300))
                self.check_label(item)
            ws.wait_for(lambda d: self.goods_row(d, 3).get("selected"), 5, "good 3 selected")

        with self.step("the-create-button"):
            self.unload()
            self.load(0.845)
            before = len(self.items())
            ws.click(ws.dump().one(name="sBitBtn1"))
            self.exactly(lambda: len(self.items()), before + 1, "the create button")
            item = self.items()[-1]
            self.assertEqual(item[1:3], (3, 0.845))
            wait_until(lambda: self.item_labels(item[0]), 10, "the label")
            self.check_label(item)
            self.focus_on("sListView1")
            last = item

        with self.step("ctrl-c-reprints-once"):
            screen.key("ctrl+c")
            self.exactly(lambda: len(self.item_labels(last[0])), 2, "Ctrl+C: one more label")
            self.assertEqual(len(self.items()), before + 1)

        with self.step("ctrl-z-deletes-once"):
            count = len(self.items())
            screen.key("ctrl+z")
            dump = ws.wait_for(lambda d: d.window(cls="TFConfirm"), 5, "the delete question")
            self.assertEqual(dump.one(name="Label1").text, "Действительно хотите удалить товар?")
            ws.click(dump.one(name="ButtonYes"))
            self.exactly(lambda: len(self.items()), count - 1, "Ctrl+Z: the last item deleted")
            self.assertNotIn(last[0], [i[0] for i in self.items()])

        with self.step("automatic-packing"):
            self.unload()
            screen.key("ctrl+a")
            ws.wait_for(lambda d: d.find(name="sLabelVibroust"), 5, "automatic packing on")
            self.assertTrue(stays(lambda: ws.dump().find(name="sLabelVibroust"), 1.0), "Ctrl+A switched it back off")
            for kg in (0.250, 0.410):
                before = len(self.items())
                self.scale.weight(kg)
                # Created once while the weight stays on the scale.
                self.exactly(lambda: len(self.items()), before + 1, "automatic item of %.3f kg" % kg)
                item = self.items()[-1]
                self.assertEqual(item[1:3], (3, kg))
                wait_until(lambda: self.item_labels(item[0]), 10, "the label")
                self.check_label(item)
                self.unload()
            screen.key("ctrl+a")
            ws.wait_for(lambda d: not d.find(name="sLabelVibroust"), 5, "automatic packing off")
            self.scale.weight(0.500)
            self.wait_weight(0.500)
            self.assertTrue(stays(lambda: len(self.items()) == before + 1, QUIET), "an item while switched off")
            self.unload()

        with self.step("ctrl-q-closes-and-prints-once"):
            screen.key("ctrl+q")
            closed = lambda: ws.database.value("SELECT fIsClose FROM tblBox WHERE fId = ?", (self.box,))
            wait_until(lambda: closed() == 1, 10, "the container closed")
            self.exactly(lambda: len(ws.label_files("box-%s-" % self.box)), 1, "Ctrl+Q: one summary label")
            count, barcode = ws.database.rows("SELECT fCount, fBarCode FROM tblBox WHERE fId = ?", (self.box,))[0]
            self.assertEqual(count, len([i for i in self.items() if i[4] == self.box]))
            summary = os.path.join(ws.labels, ws.label_files("box-%s-" % self.box)[0])
            if barcode:
                self.assertEqual(pdf_barcodes(summary), [barcode])
            ws.wait_for(lambda d: d.one(name="sLabelOpened").text == "Закрыт", 5, "the container shown closed")

        with self.step("ctrl-n-opens-once"):
            screen.key("ctrl+n")
            count = lambda: ws.database.value("SELECT count(*) FROM tblBox")
            self.exactly(count, 2, "Ctrl+N: one new container of the same type")
            ws.wait_for(lambda d: d.one(name="sLabelOpened").text == "Открыт", 5, "the new container open")

        with self.step("ctrl-n-on-an-open-container-asks-once"):
            screen.key("ctrl+n")
            dump = ws.wait_for(lambda d: d.window(cls="TFConfirm"), 5, "the question")
            self.assertTrue(re.match("Контейнер находится в открытом состоянии", dump.one(name="Label1").text))
            screen.key("Escape")
            self.exactly(count, 2, "no container after the answer no")
