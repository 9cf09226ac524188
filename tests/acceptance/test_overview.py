"""The production overview with real clicks: opened from the navigation bar, each chart shown by its tab
(a screenshot of each kept), the page saved as PNG, the report as PDF and the numbers as CSV through the
program's save dialog, and the files read back: the CSV's totals are the database's sums, the report
names the period."""

import csv
import datetime
import os
import subprocess

from harness import SHOTS_DIR, Scenario, plain, pdf_text

# Today's items written into the database before the start: (hour, minute, operator login, net kg).
ITEMS = [(8, 5, "Admin", 1.25), (8, 40, "oper", 0.75), (9, 0, "oper", 2.5), (13, 30, "Admin", 0.333)]
TABS = ["steps", "goods", "operators", "minutes"]


def serial(moment):
    """A moment as the database keeps it: days since 30 December 1899, the time as the fraction."""
    return (moment - datetime.datetime(1899, 12, 30)).total_seconds() / 86400


class OverviewTest(Scenario):
    def setUp(self):
        super().setUp()
        self.ws.settings()
        self.start_scale()
        db = self.ws.database
        good = db.value("SELECT MIN(fId) FROM tblGoodName WHERE fId > 1")
        today = datetime.datetime.combine(datetime.date.today(), datetime.time())
        for number, (hour, minute, login, net) in enumerate(ITEMS, 1):
            operator = db.value("SELECT fId FROM tblUsers WHERE fLogin = ?", (login,))
            db.execute(
                "INSERT INTO tblOperations (fOperType, fAcct, fGoodId, fPartnerID, fObjectId, fOperatorID, "
                "fQtty, fTara, fSign, fPriceOut, fUserRealTime, fNumer1, fNumer2) "
                "VALUES (8, 0, ?, 1, 1, ?, ?, 0.05, 1, 40, ?, ?, ?)",
                (good, operator, net, serial(today + datetime.timedelta(hours=hour, minutes=minute)), number,
                 number),
            )
        self.ws.start()

    def save_through_dialog(self, button, path, written=None):
        """Types path into the program's save dialog; written is the file that must appear (the path with
        the extension the program adds to a name without one)."""
        ws, screen = self.ws, self.screen
        ws.click(ws.dump().one(name=button))
        dump = ws.wait_for(lambda d: d.find(name="fileNameEdit"), 10, "the save dialog")
        ws.click(dump.one(name="fileNameEdit"))
        screen.type(path)
        screen.key("Return")
        ws.wait_for(lambda d: any("Сохранено удачно!" in t for t in d.texts()), 15, "the saved message")
        screen.key("Return")
        ws.wait_for(lambda d: [w.cls for w in d.windows] == ["TFMain"], 5, "the message closed")
        self.assertTrue(os.path.isfile(written or path), written or path)

    def test_overview_exports_what_the_database_holds(self):
        ws = self.ws
        db = ws.database
        with self.step("sign-in"):
            self.sign_in()
        with self.step("open"):
            self.open_page("Фасовка", "ButtonOverview", "TFrameOverview")
            dump = ws.wait_for(
                lambda d: d.find(name="ValueItems") and d.one(name="ValueItems").text == str(len(ITEMS)),
                20,
                "today's items counted",
            )
        with self.step("charts"):
            bars = [w for w in dump.one(name="ChartsArea").walk() if w.cls == "QTabBar"]
            tabs = bars[0].items()
            self.assertEqual(len(tabs), len(TABS), tabs)
            for tab, name in zip(tabs, TABS):
                ws.click_rect(tab["rect"])
                self.shot("overview-" + name, directory=os.path.join(SHOTS_DIR, "overview"))
        folder = ws.folder
        with self.step("png"):
            self.save_through_dialog("ButtonPng", os.path.join(folder, "page"), os.path.join(folder, "page.png"))
            size = subprocess.run(["identify", "-format", "%w %h", os.path.join(folder, "page.png")],
                                  capture_output=True, text=True, check=True).stdout.split()
            page = ws.dump().one(cls="TFrameOverview").rect
            self.assertEqual([int(v) for v in size], [page.w, page.h])
        with self.step("pdf"):
            self.save_through_dialog("ButtonPdf", os.path.join(folder, "report.pdf"))
            text = plain(pdf_text(os.path.join(folder, "report.pdf")))
            self.assertIn("Период: " + datetime.date.today().strftime("%d.%m.%Y"), text)
        with self.step("csv"):
            self.save_through_dialog("ButtonCsv", os.path.join(folder, "numbers.csv"))
            with open(os.path.join(folder, "numbers.csv"), encoding="cp1251", newline="") as f:
                rows = list(csv.reader(f, delimiter=";"))
            self.assertEqual(rows[3][:4], ["Штук", "Вес нетто", "Вес брутто", "Сумма"])
            count, net, gross, cost = db.rows(
                "SELECT COUNT(*), ROUND(SUM(fQtty), 3), ROUND(SUM(fQtty + fTara), 3), "
                "ROUND(SUM(ROUND(fQtty * fPriceOut, 2)), 2) FROM tblOperations WHERE fOperType = 8 AND "
                "fUserRealTime >= ?",
                (serial(datetime.datetime.combine(datetime.date.today(), datetime.time())),),
            )[0]
            shown = [float(v.replace(",", ".")) for v in rows[4][:4]]
            self.assertEqual(shown, [float(count), float(net), float(gross), float(cost)])
