"""The goods card with real keys: a copy made with F9 that keeps its source's code is refused, naming the
good that has the code, and is saved once it has its own; Ctrl+Y redoes what Ctrl+Z undid, in the card's
fields and in the label designer (the desktop's own redo key is Ctrl+Shift+Z); a good saved without a
label template packs, and the status bar says that it has no label instead of announcing one."""

from harness import TEXT, Scenario, plain, stays


class GoodsCardTest(Scenario):
    def setUp(self):
        super().setUp()
        self.ws.settings(GLOBAL__workWithoutConteyner=1)
        self.start_scale()
        self.ws.start()

    def goods_with_code(self, code):
        return self.ws.database.value("SELECT count(*) FROM tblGoodName WHERE fCode = " + TEXT, (code,))

    def status_bar(self, dump):
        return " ".join(w.text for w in dump.find() if any(a.name == "StatusBar1" for a in w.ancestors()))

    def test_duplicate_code_and_a_good_without_a_label(self):
        ws, screen = self.ws, self.screen
        with self.step("sign-in"):
            self.sign_in()

        with self.step("f9-copy-keeps-the-code"):
            dump = self.open_page("Справочники", "ButtonGoods", "TFrameGoods")
            ws.click_rect(self.goods_row(dump, 2)["rect"])
            ws.wait_for(lambda d: self.goods_row(d, 2).get("selected"), 5, "good 2 selected")
            screen.key("F9")
            dump = ws.wait_for(lambda d: d.window(cls="TFGoodEdit"), 5, "the copy's card")
            self.assertEqual(dump.one(name="EditCode").text, "201")
            screen.key("Return")
            dump = ws.wait_for(
                lambda d: any("Код «201» уже есть у товара №2" in plain(t) for t in d.texts()), 5, "the refusal"
            )
            screen.key("Return")
            ws.wait_for(
                lambda d: d.window(cls="TFGoodEdit") and len(d.windows) == 2 and d.focus == "EditCode",
                5,
                "back in the card, on its code",
            )
            self.assertEqual(self.goods_with_code("201"), 1)

        with self.step("the-copy-with-its-own-code"):
            screen.type("209")
            screen.key("Return")
            ws.wait_for(lambda d: not d.window(cls="TFGoodEdit"), 5, "the card saved and closed")
            self.assertEqual(self.goods_with_code("201"), 1)
            self.assertEqual(self.goods_with_code("209"), 1)
            copy = ws.database.value("SELECT fId FROM tblGoodName WHERE fCode = " + TEXT, ("209",))

        with self.step("ctrl-y-in-a-card-field"):
            ws.wait_for(lambda d: self.goods_row(d, copy).get("selected"), 5, "the copy selected")
            screen.key("F2")
            dump = ws.wait_for(lambda d: d.window(cls="TFGoodEdit"), 5, "the copy's card")
            ws.click(dump.one(name="EDesc"))
            ws.wait_for(lambda d: d.focus == "EDesc", 5, "the focus in the description")
            screen.key("End")
            screen.type("x7")
            ws.wait_for(lambda d: d.one(name="EDesc").text.endswith("x7"), 5, "the typed text")
            screen.key("ctrl+z")
            ws.wait_for(lambda d: not d.one(name="EDesc").text.endswith("x7"), 5, "Ctrl+Z undoing it")
            screen.key("ctrl+y")
            ws.wait_for(lambda d: d.one(name="EDesc").text.endswith("x7"), 5, "Ctrl+Y redoing it")

        with self.step("ctrl-y-in-the-designer"):
            ws.click(ws.dump().one(name="Button3"))
            dump = ws.wait_for(lambda d: d.window(cls="TFLabelDesigner") and d.find(name="LabelCanvas"), 10, "the designer")
            tool = [w for w in dump.find(cls="QToolButton", text="Текст") if any(a.name == "InsertTools" for a in w.ancestors())]
            self.assertEqual(len(tool), 1, "the text tool")
            ws.click(tool[0])
            designer = lambda d: d.window(cls="TFLabelDesigner")
            ws.wait_for(lambda d: designer(d).data.get("modified"), 5, "a text inserted")
            dump = ws.dump()
            canvas, seen = dump.one(name="LabelCanvas").rect, dump.one(name="LabelScroll").rect
            # A click beside the paper, where no object lies: the keys go to the page.
            screen.click(min(canvas.right, seen.right) - 8, min(canvas.bottom, seen.bottom) - 8)
            screen.key("ctrl+z")
            ws.wait_for(lambda d: not designer(d).data.get("modified"), 5, "Ctrl+Z taking the text away")
            screen.key("ctrl+y")
            ws.wait_for(lambda d: designer(d).data.get("modified"), 5, "Ctrl+Y bringing it back")
            screen.key("ctrl+z")
            ws.wait_for(lambda d: not designer(d).data.get("modified"), 5, "the designer unchanged again")
            screen.key("Escape")
            ws.wait_for(lambda d: not designer(d) and d.window(cls="TFGoodEdit"), 5, "back in the card")

        with self.step("its-label-taken-away"):
            dump = ws.dump()
            ws.click(dump.one(name="sButton2"))
            dump = ws.wait_for(lambda d: d.one(name="EEtiketka").text == "", 5, "the template field emptied")
            ws.click(dump.one(name="ButtonOK"))
            ws.wait_for(lambda d: not d.window(cls="TFGoodEdit"), 5, "the card saved")
            self.assertEqual(
                ws.database.value("SELECT fEtiketka FROM tblGoodName WHERE fId = ?", (copy,)), ""
            )

        with self.step("packed-without-a-label"):
            dump = self.open_page("Фасовка", "ButtonFasovka", "TFrameFasovkaGood")
            ws.click_rect(self.goods_row(dump, copy)["rect"])
            ws.wait_for(lambda d: self.goods_row(d, copy).get("selected"), 5, "the copy selected for packing")
            self.scale.weight(0.420)
            self.wait_weight(0.420)
            before = len(ws.database.items())
            screen.key("ctrl+Return")
            dump = ws.wait_for(lambda d: "этикетка не задана" in self.status_bar(d), 10, "the status bar's word")
            self.assertNotIn("Создана этикетка", self.status_bar(dump))
            items = ws.database.items()
            self.assertEqual(len(items), before + 1)
            self.assertEqual(items[-1][1:3], (copy, 0.42))
            self.assertTrue(stays(lambda: ws.label_files("item-%s-" % items[-1][0]) == [], 1.0), "a label printed")
