"""A new shop's two packing stations moved onto one PostgreSQL server with real keys: each has its own folder,
settings and scale and starts on its own file; the first fills a new empty database on the server with its
catalogues, the second finds them there; both pack by turns into one container, and each item gets a
running number and a barcode of its own and its own station's weight."""

import os
import unittest

from harness import SERVER, Scenario, ServerDatabase, add_good, wait_until

# A good only the first station's file has: the second can pack it only from the catalogue on the server.
SHOP_GOOD = (5, "Сыр Пошехонский", "504", "54", 610.0, 0.0, 25, "23CCCCCWWWWW")
# What each station's scale shows for its presses, the stations pressing by turns: A, B, A, B …
WEIGHTS = {"A": (0.311, 0.327, 0.342, 0.358), "B": (0.415, 0.436, 0.452, 0.473)}
# The cluster trusts its socket and never asks for it, so only a file the workstation wrote could show it.
TYPED_PASSWORD = "shop-pw-7"
CONTAINER_TYPE = "Служебный контейнер"


@unittest.skipUnless(SERVER, "a PostgreSQL server is not given (QUORVEL_ACCEPTANCE_SERVER)")
class TwoStationsTest(Scenario):
    starts_on_server = False

    def setUp(self):
        super().setUp()
        self.shop = ServerDatabase()  # empty: the first station creates its tables
        add_good(self.ws.database, SHOP_GOOD)
        self.stations = {"A": self.ws, "B": self.add_workstation()}
        self.scale_of = {}
        for name, ws in self.stations.items():
            ws.settings()
            self.scale_of[name] = self.start_scale(ws)
            ws.start()

    # --- one station's hands ----------------------------------------------------------------------------

    def answer_yes(self, ws, question):
        dump = ws.wait_for(
            lambda d: d.window(cls="QMessageBox") and any(question in t for t in d.texts()),
            15,
            "the question " + question,
        )
        ws.click(dump.window(cls="QMessageBox").find(cls="QPushButton", text="Да")[0])

    def connect_to_server(self, ws):
        """"Подключиться к серверу…" from the database menu, the shop's database typed into the dialog with
        a password, the box to keep it left unticked, Enter."""
        login = self.shop.login()
        ws.bring_to_front()
        self.screen.key("F10")
        dump = ws.wait_for(lambda d: d.window(cls="QMenu"), 5, "the database menu")
        entry = [i for i in dump.window(cls="QMenu").items() if i["text"] == "Подключиться к серверу…"]
        self.assertEqual(len(entry), 1, dump.window(cls="QMenu").items())
        ws.click_rect(entry[0]["rect"])
        ws.wait_for(lambda d: d.window(cls="TFServerConnect") and d.focus == "EditHost", 5, "the connect dialog")
        fields = [
            ("EditHost", login["host"]),
            ("SpinPort", login["port"]),
            ("EditDatabase", login["dbname"]),
            ("EditUser", login["user"]),
            ("EditPassword", TYPED_PASSWORD),
        ]
        for number, (field, text) in enumerate(fields):
            if number:
                self.screen.key("Tab")
                # Tab into the port selects the number shown, so typing replaces it.
                ws.wait_for(lambda d, field=field: d.focus == field, 5, "the focus in " + field)
            self.screen.type(text)
        shown = {field: text for field, text in fields if field != "EditPassword"}
        ws.wait_for(
            lambda d: all(d.one(name=field).text == text for field, text in shown.items()),
            5,
            "the dialog to show what was typed",
        )
        self.assertFalse(ws.dump().one(name="CheckBoxKeepPassword").checked)
        self.screen.key("Return")

    def pick_shop_good(self, ws):
        dump = ws.dump()
        ws.click_rect(self.goods_row(dump, SHOP_GOOD[0])["rect"])
        ws.wait_for(
            lambda d: self.goods_row(d, SHOP_GOOD[0]).get("selected") and d.focus == "sListView1",
            5,
            "the shop's good selected in the list",
        )

    def items(self):
        return self.shop.rows(
            "SELECT fQtty, fNumer1, fNumer2, fBarCode, fAcct, fGoodId FROM tblOperations WHERE fOperType = 8 "
            "ORDER BY fId"
        )

    def press(self, name, kg):
        """The station's scale loaded, Ctrl+Enter in its window, the item on the server, the scale unloaded."""
        ws, scale = self.stations[name], self.scale_of[name]
        before = len(self.items())
        scale.weight(kg)
        self.wait_weight(kg, ws)
        ws.bring_to_front()
        ws.wait_for(lambda d: d.focus == "sListView1", 5, "the goods list focused at station " + name)
        self.screen.key("ctrl+Return")
        wait_until(lambda: len(self.items()) > before, 10, "the item of %.3f kg from station %s" % (kg, name))
        scale.unload()
        self.wait_weight(0, ws)

    def settings_text(self, ws):
        with open(os.path.join(ws.folder, "settings.ini"), "rb") as f:
            return f.read().decode(errors="replace")

    # --- the shop -----------------------------------------------------------------------------------------

    def test_two_stations(self):
        a, b = self.stations["A"], self.stations["B"]

        with self.step("both-signed-in-on-their-files"):
            for ws in (a, b):
                ws.bring_to_front()
                self.sign_in(ws)

        with self.step("station-a-fills-the-empty-database"):
            self.connect_to_server(a)
            self.answer_yes(a, "База данных «%s» на сервере пуста." % self.shop.name)
            self.answer_yes(a, "Перенести в неё справочники")
            self.sign_in(a)
            good = self.shop.value("SELECT fName FROM tblGoodName WHERE fId = ?", (SHOP_GOOD[0],))
            self.assertEqual(good, SHOP_GOOD[1], "the good of station A's file on the server")

        with self.step("station-b-opens-it"):
            self.connect_to_server(b)
            dump = b.wait_for(
                lambda d: d.window(cls="TFPasw") or d.window(cls="QMessageBox"), 20, "the sign-in on the server"
            )
            self.assertIsNone(dump.window(cls="QMessageBox"), "a question on a database with tables: %s" % dump.texts())
            self.sign_in(b)

        with self.step("settings-name-the-server-and-keep-no-password"):
            for name, ws in self.stations.items():
                text = self.settings_text(ws)
                lines = text.splitlines()
                self.assertIn("Engine=postgresql", lines, "station %s: %s" % (name, text))
                server = [line for line in lines if line.startswith("Server=")]
                self.assertEqual(len(server), 1, "station %s: %s" % (name, text))
                self.assertIn("dbname=" + self.shop.name, server[0].split(), "station %s" % name)
                self.assertNotIn("password=", server[0], "station %s" % name)
                self.assertNotIn(TYPED_PASSWORD, text, "station %s" % name)
                # The box to keep the password was left unticked.
                self.assertFalse(os.path.exists(os.path.join(ws.folder, ".pgpass")), "station %s" % name)

        with self.step("station-a-opens-a-container"):
            a.bring_to_front()
            self.pick_shop_good(a)
            self.screen.key("ctrl+n")
            dump = a.wait_for(lambda d: d.window(cls="QMenu"), 5, "the container type menu")
            entry = [i for i in dump.window(cls="QMenu").items() if i["text"] == CONTAINER_TYPE]
            self.assertEqual(len(entry), 1, dump.window(cls="QMenu").items())
            a.click_rect(entry[0]["rect"])
            wait_until(lambda: self.shop.value("SELECT count(*) FROM tblBox") == 1, 10, "the container on the server")
            box = self.shop.value("SELECT fId FROM tblBox")
            a.wait_for(lambda d: d.one(name="sLabelOpened").text == "Открыт", 5, "the container shown open at A")

        with self.step("station-b-packs-into-it"):
            b.bring_to_front()
            self.open_page("Фасовка", "ButtonConteyners", "TFrameBoxesList", b)

            def box_row(d):
                return [r for r in d.one(name="GridBox").rows() if r["cells"][0] == str(box)]

            dump = b.wait_for(box_row, 5, "container %s in the list" % box)
            b.click_rect(box_row(dump)[0]["rect"])
            b.wait_for(lambda d: box_row(d)[0].get("selected"), 5, "container %s selected" % box)
            b.click(b.dump().one(name="sBitBtn2"))
            self.open_page("Фасовка", "ButtonFasovka", "TFrameFasovkaGood", b)
            b.wait_for(lambda d: d.one(name="sLabelOpened").text == "Открыт", 5, "the container shown open at B")
            self.pick_shop_good(b)

        with self.step("pressing-by-turns"):
            for turn in range(len(WEIGHTS["A"])):
                for name in ("A", "B"):
                    self.press(name, WEIGHTS[name][turn])

        with self.step("the-items-on-the-server"):
            items = self.items()
            by_turns = [WEIGHTS[name][turn] for turn in range(len(WEIGHTS["A"])) for name in ("A", "B")]
            self.assertEqual([round(i[0], 3) for i in items], by_turns, "each item's weight, in the order pressed")
            numbers = list(range(1, len(by_turns) + 1))
            self.assertEqual([i[1] for i in items], numbers, "the running numbers in the container")
            self.assertEqual([i[2] for i in items], numbers, "the running numbers of the good in the container")
            barcodes = [i[3] for i in items]
            self.assertTrue(all(barcodes), barcodes)
            self.assertEqual(len(set(barcodes)), len(barcodes), "barcodes repeat: %s" % barcodes)
            self.assertEqual({(i[4], i[5]) for i in items}, {(box, SHOP_GOOD[0])})

        with self.step("one-journal"):
            b.bring_to_front()
            dump = self.open_page("Фасовка", "ButtonJurnal", "TFrameJurnal", b)
            b.click(dump.one(name="sBitBtn2"))

            def listed(d):
                cells = {c for r in d.one(name="StringGrid1").rows() for c in r["cells"]}
                return set(barcodes) <= cells

            b.wait_for(listed, 10, "every item of both stations in station B's journal")

        with self.step("screenshots"):
            for name, ws in (("B", b), ("A", a)):
                ws.bring_to_front()
                # The note a press shows for a moment would cover the middle of the window.
                ws.wait_for(lambda d: len(d.windows) == 1, 5, "the main window alone at station " + name)
                self.shot("station-" + name, window=ws.main_window())
