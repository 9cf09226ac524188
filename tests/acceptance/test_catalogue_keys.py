"""The catalogue pages with real keys: the goods page answers its keys as soon as it opens, and the
change-password dialog closes with Esc after a mismatch."""

from harness import Scenario


class CatalogueKeysTest(Scenario):
    def setUp(self):
        super().setUp()
        self.ws.settings()
        self.start_scale()
        self.ws.start()

    def test_catalogue_keys(self):
        ws, screen = self.ws, self.screen
        with self.step("sign-in"):
            self.sign_in()

        with self.step("goods-page-ins-at-once"), self.subTest("goods page"):
            self.needs("goods-list-focus")
            self.open_page("Справочники", "ButtonGoods", "TFrameGoods")
            ws.wait_for(lambda d: d.focus == "sListView1", 5, "the goods list focused on opening")
            screen.key("Insert")
            ws.wait_for(lambda d: d.window(cls="TFGoodEdit"), 5, "a new goods card by Ins")
            screen.key("Escape")
            ws.wait_for(lambda d: not d.window(cls="TFGoodEdit"), 5, "the card closed by Esc")

        with self.step("change-password-esc-after-a-mismatch"), self.subTest("change password"):
            self.needs("password-dialog-esc")
            dump = self.open_page("Справочники", "ButtonUsers", "TFrameUsers")
            ws.click(dump.one(name="sButton3"))
            dump = ws.wait_for(lambda d: d.window(cls="TFChangePassword"), 5, "the change-password dialog")
            ws.wait_for(lambda d: d.focus == "sEdit1", 5, "the focus in the new password")
            screen.type("1111")
            screen.key("Tab")
            screen.type("2222")
            screen.key("Return")
            ws.wait_for(lambda d: "Пароли не совпадают!" in d.texts(), 5, "the mismatch message")
            screen.key("Return")
            ws.wait_for(
                lambda d: "Пароли не совпадают!" not in d.texts() and d.window(cls="TFChangePassword").data.get("active"),
                5,
                "back in the dialog",
            )
            screen.key("Escape")
            self.assertTrue(
                ws.wait_for(lambda d: not d.window(cls="TFChangePassword"), 5, "the dialog closed by Esc"),
            )
            self.assertNotIn("Пароли не совпадают!", ws.dump().texts())
