"""The label designer never loses work: a plain click does not move an object, Esc twice after an edit
leaves the designer open with the edit, a saved edit is there when the template is opened again."""

import os
import re
import xml.etree.ElementTree as ET

from harness import Scenario, stays

PX_PER_MM = 96 / 25.4
BORDER = 16  # the designer's margin around the paper, in screen pixels

# A template of its own: one text whose left edge, 0.8 mm, lies off the 1 mm grid.
TEMPLATE = """<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.0">
<TfrxReportPage Name="Page1" PaperWidth="60" PaperHeight="40" PaperSize="256" LeftMargin="0" RightMargin="0" TopMargin="0" BottomMargin="0">
<TfrxMemoView Name="MemoCheck" Left="%(left)f" Top="%(top)f" Width="%(width)f" Height="%(height)f" Font.Charset="204" Font.Color="0" Font.Height="-13" Font.Name="Arial" Font.Style="0" Text="Проверка"/>
</TfrxReportPage>
</TfrxReport>
""" % {"left": 0.8 * PX_PER_MM, "top": 5 * PX_PER_MM, "width": 40 * PX_PER_MM, "height": 10 * PX_PER_MM}


def millimetres(text):
    return float(re.sub(r"[^0-9,.\-]", "", text).replace(",", "."))


class DesignerTest(Scenario):
    def setUp(self):
        super().setUp()
        self.ws.settings()
        self.start_scale()
        self.template = os.path.join(self.ws.folder, "Formats", "acceptance-check.fr3")
        with open(self.template, "w", encoding="utf-8") as f:
            f.write(TEMPLATE)
        self.ws.start()

    def designer(self, dump):
        return dump.window(cls="TFLabelDesigner")

    def open_designer(self):
        ws = self.ws
        self.screen.key("F10")
        dump = ws.wait_for(lambda d: d.window(cls="QMenu"), 5, "the main menu")
        entry = [i for i in dump.window(cls="QMenu").items() if i["text"].startswith("Редактор этикеток")]
        self.assertEqual(len(entry), 1, dump.window(cls="QMenu").items())
        ws.click_rect(entry[0]["rect"])
        dump = ws.wait_for(lambda d: d.find(name="fileNameEdit"), 10, "the file dialog")
        if self.mended("russian-qt-dialogs"):
            # The folder list: each entry's kind and date in Russian words, not "Folder", "Dec".
            dump = ws.wait_for(lambda d: d.one(name="treeView").rows(), 5, "the folder's entries")
            for row in dump.one(name="treeView").rows():
                self.assertFalse(re.search("[A-Za-z]", row["cells"][2] + row["cells"][3]), row["cells"])
        ws.click(dump.one(name="fileNameEdit"))
        self.screen.type(self.template)
        self.screen.key("Return")
        return ws.wait_for(lambda d: self.designer(d) and d.find(name="LabelCanvas"), 10, "the designer")

    def click_object(self, dump):
        """A plain click (press and release on one spot) in the middle of the text object."""
        canvas = dump.one(name="LabelCanvas").rect
        scale = (canvas.w - 2 * BORDER) / (60 * PX_PER_MM)
        left = self.object_left_mm() * PX_PER_MM
        x = canvas.x + BORDER + (left + 20 * PX_PER_MM) * scale
        y = canvas.y + BORDER + (10 * PX_PER_MM) * scale
        self.screen.click(int(x), int(y))
        return self.ws.wait_for(
            lambda d: d.find(name="PropertyLeft") and d.one(name="PropertyLeft").enabled, 5, "the object selected"
        )

    def object_left_mm(self):
        memo = ET.parse(self.template).getroot().find(".//TfrxMemoView")
        return float(memo.get("Left")) / PX_PER_MM

    def shown_left(self, dump):
        return millimetres(dump.one(name="PropertyLeft").text)

    def test_designer_keeps_the_work(self):
        ws, screen = self.ws, self.screen
        with self.step("sign-in"):
            self.sign_in()

        with self.step("open"):
            dump = self.open_designer()
            self.assertFalse(self.designer(dump).data.get("modified"))
        self.needs("designer-keeps-work")

        with self.step("click-without-moving"):
            dump = self.click_object(dump)
            self.assertAlmostEqual(self.shown_left(dump), 0.8, places=2)
            self.assertFalse(self.designer(dump).data.get("modified"), "a plain click changed the template")

        with self.step("edit"):
            screen.key("shift+Right")  # one millimetre to the right
            dump = ws.wait_for(lambda d: abs(self.shown_left(d) - 1.8) < 0.01, 5, "the object moved by 1 mm")
            self.assertTrue(self.designer(dump).data.get("modified"))

        with self.step("esc-asks"):
            screen.key("Escape")
            dump = ws.wait_for(
                lambda d: any("Сохранить изменения?" in t for t in d.texts()) and d.window(cls="QMessageBox"),
                5,
                "the question whether to save",
            )

        with self.step("second-esc-goes-back-to-editing"):
            screen.key("Escape")
            self.assertTrue(
                stays(lambda: (lambda d: self.designer(d) and not d.window(cls="QMessageBox"))(ws.dump()), 1.0),
                "the designer is still open after Esc, Esc",
            )
            dump = ws.wait_for(lambda d: self.designer(d).data.get("active"), 5, "the designer active again")
            self.assertTrue(self.designer(dump).data.get("modified"))
            self.assertAlmostEqual(self.shown_left(dump), 1.8, places=2)
            self.assertAlmostEqual(self.object_left_mm(), 0.8, places=3)

        with self.step("save"):
            screen.key("ctrl+s")
            ws.wait_for(lambda d: not self.designer(d).data.get("modified"), 5, "the template saved")
            self.assertAlmostEqual(self.object_left_mm(), 1.8, places=3)

        with self.step("close"):
            screen.key("Escape")
            ws.wait_for(lambda d: not self.designer(d), 5, "the designer closed without a question")

        with self.step("reopen"):
            dump = self.open_designer()
            dump = self.click_object(dump)
            self.assertAlmostEqual(self.shown_left(dump), 1.8, places=2)
            self.assertFalse(self.designer(dump).data.get("modified"))
            screen.key("Escape")
            ws.wait_for(lambda d: not self.designer(d), 5, "the designer closed")
