"""The second shift at the packing table, with real keys and clicks: an operator who packs but may not change
settings, a barcode scanner typing goods' codes into the list, a good and a container that stay chosen
across pages and a restart, and a second station packing into the same container while the first one's
screen follows it. On the file the stations share it, on the server (QUORVEL_ACCEPTANCE_SERVER) they share
the server's database."""

import os
import signal

from harness import OPERATOR, TEXT, Scenario, add_good, wait_until

# A good whose code begins with another good's number: code 101 must not pick good number 1.
PEAR = (5, "Груша Конференция", "101", "15", 210.0, 0.0, 7, "23CCCCCWWWWW")
CONTAINER_TYPE = "Служебный контейнер"
# Every right but "изменение настроек".
PACKER_RIGHTS = 0x0FFFFFFF & ~8192


class SecondShiftTest(Scenario):
    def setUp(self):
        super().setUp()
        add_good(self.ws.database, PEAR)
        self.ws.database.execute("UPDATE tblUsers SET fRights = ? WHERE fLogin = %s" % TEXT, (PACKER_RIGHTS, OPERATOR))
        self.ws.settings()
        self.start_scale()
        self.ws.start()

    # --- what the screen and the files say --------------------------------------------------------------

    def selected_good(self, dump):
        rows = [r for r in dump.one(name="sListView1").rows() if r.get("selected")]
        return int(rows[0]["cells"][0]) if rows else None

    def status(self, dump):
        return dump.one(name="StatusPanel1").text

    def settings_value(self, ws, key):
        with open(os.path.join(ws.folder, "settings.ini"), "rb") as f:
            for line in f.read().decode(errors="replace").splitlines():
                if line.startswith(key + "="):
                    return line.split("=", 1)[1]
        return None

    def box_row(self, dump, box):
        rows = [r for r in dump.one(name="GridBox").rows() if r["cells"][0] == str(box)]
        return rows[0] if rows else None

    def items_in(self, box):
        return self.ws.database.value("SELECT count(*) FROM tblOperations WHERE fAcct = ? AND fOperType = 8", (box,))

    def choose_container_type(self, ws):
        self.screen.key("ctrl+n")
        dump = ws.wait_for(lambda d: d.window(cls="QMenu"), 5, "the container type menu")
        entry = [i for i in dump.window(cls="QMenu").items() if i["text"] == CONTAINER_TYPE]
        self.assertEqual(len(entry), 1, dump.window(cls="QMenu").items())
        ws.click_rect(entry[0]["rect"])

    # --- the shift --------------------------------------------------------------------------------------

    def test_second_shift(self):
        ws, screen = self.ws, self.screen

        with self.step("sign-in"):
            self.sign_in()
            self.wait_weight(0)

        with self.step("no-settings-right-keeps-the-database-and-the-day"):
            dump = ws.dump()
            self.assertFalse(dump.one(name="CheckBoxSysDate").enabled, "the system date box")
            screen.key("F10")
            dump = ws.wait_for(lambda d: d.window(cls="QMenu"), 5, "the database menu")
            entries = {i["text"]: i.get("enabled", True) for i in dump.window(cls="QMenu").items()}
            for entry in ("Подключиться к серверу…", "Создать новую пустую базу"):
                matching = [enabled for text, enabled in entries.items() if text.startswith(entry)]
                self.assertEqual(matching, [False], "%s in %s" % (entry, entries))
            screen.key("Escape")
            ws.wait_for(lambda d: not d.window(cls="QMenu"), 5, "the menu closed")
            screen.key("ctrl+o")
            dump = ws.wait_for(lambda d: "изменение настроек" in self.status(d), 5, "the refusal of Ctrl+O")
            self.assertEqual([w.cls for w in dump.windows], ["TFMain"], "no file dialog")

        with self.step("a-scanned-code-picks-its-good"):
            ws.click_rect(self.goods_row(ws.dump(), 2)["rect"])
            ws.wait_for(lambda d: self.selected_good(d) == 2 and d.focus == "sListView1", 5, "good 2 selected")
            screen.type("101")
            screen.key("Return")
            ws.wait_for(lambda d: self.selected_good(d) == PEAR[0], 5, "the pear picked by its code 101")
            screen.type("1999")
            screen.key("Return")
            dump = ws.wait_for(lambda d: "1999" in self.status(d), 5, "the unknown code named")
            self.assertEqual(self.status(dump), "Товар с кодом 1999 не найден")
            self.assertEqual(self.selected_good(dump), PEAR[0], "the good chosen before the unknown code")

        with self.step("a-container-for-the-shift"):
            self.choose_container_type(ws)
            wait_until(lambda: ws.database.value("SELECT count(*) FROM tblBox") == 1, 10, "the container")
            box = ws.database.value("SELECT max(fId) FROM tblBox")
            ws.wait_for(lambda d: d.one(name="sLabelOpened").text == "Открыт", 5, "the container shown open")

        with self.step("the-good-stays-across-pages"):
            dump = self.open_page("Фасовка", "ButtonConteyners", "TFrameBoxesList")
            ws.wait_for(lambda d: self.box_row(d, box), 5, "the open container listed")
            self.open_page("Фасовка", "ButtonFasovka", "TFrameFasovkaGood")
            dump = ws.wait_for(lambda d: d.find(name="sListView1"), 5, "the packing page again")
            self.assertEqual(self.selected_good(dump), PEAR[0], "the good chosen before the other page")

        with self.step("a-second-station-on-the-same-database"):
            # It starts in the container the first one works in, as its own settings say: the number and
            # the database the first station keeps for itself.
            other = self.add_workstation()
            other.database = ws.database
            other.settings(
                GLOBAL__OpenConteinerID=self.settings_value(ws, "OpenConteinerID"),
                GLOBAL__OpenConteinerBase=self.settings_value(ws, "OpenConteinerBase"),
            )
            self.assertEqual(self.settings_value(ws, "OpenConteinerID"), str(box))
            other_scale = self.start_scale(other)
            other.start()
            other.bring_to_front()
            self.sign_in(other)
            # The empty scale seen first: the first item needs no question about unloading.
            self.wait_weight(0, other)
            other.wait_for(
                lambda d: d.one(name="sLabelContInfo").text.startswith("№%s " % box), 10, "station 2 in the container"
            )

        with self.step("the-first-screen-follows-the-second-stations-presses"):
            for count, kg in enumerate((0.412, 0.388), 1):
                other_scale.weight(kg)
                self.wait_weight(kg, other)
                other.bring_to_front()
                other.wait_for(lambda d: d.focus == "sListView1", 5, "station 2's goods list focused")
                screen.key("ctrl+Return")
                wait_until(lambda: self.items_in(box) == count, 10, "station 2's item %d" % count)
                other_scale.unload()
                self.wait_weight(0, other)
                # Nobody touches the first station.
                ws.wait_for(
                    lambda d: d.one(name="sLabelCount").text == str(count), 10, "the first station's count %d" % count
                )

        with self.step("the-container-list-follows-too"):
            ws.bring_to_front()
            self.open_page("Фасовка", "ButtonConteyners", "TFrameBoxesList")
            dump = ws.wait_for(lambda d: self.box_row(d, box), 5, "the open container listed")
            self.assertEqual(self.box_row(dump, box)["cells"][3:6], ["0,8", "2", "открыт"], "its running totals")
            other_scale.weight(0.2)
            self.wait_weight(0.2, other)
            other.bring_to_front()
            other.wait_for(lambda d: d.focus == "sListView1", 5, "station 2's goods list focused")
            screen.key("ctrl+Return")
            dump = ws.wait_for(
                lambda d: self.box_row(d, box) and self.box_row(d, box)["cells"][4] == "3", 10, "the list at 3 items"
            )
            totals = dump.one(name="GridBox").rows()[-1]["cells"]
            self.assertEqual(totals[2:5], ["Итого: 1", "1", "3"], "the totals row")

        with self.step("a-shutdown-signal-closes-as-the-window-does"):
            ws.process.send_signal(signal.SIGTERM)
            code = ws.process.wait(10)
            self.assertEqual(code, 0, "the exit status after SIGTERM: " + ws.log_text())
            ws.process = None
            ws.log.close()
            self.assertIsNotNone(self.settings_value(ws, "Width"), "the window's place written at the close")

        with self.step("after-a-restart-the-container-is-current-again"):
            ws.start()
            self.sign_in()
            dump = ws.wait_for(lambda d: d.one(name="sLabelOpened").text == "Открыт", 10, "the container open")
            self.assertTrue(dump.one(name="sLabelContInfo").text.startswith("№%s " % box), "the same container")
            self.assertEqual(dump.one(name="sLabelCount").text, "3")
