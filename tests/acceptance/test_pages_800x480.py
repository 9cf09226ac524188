"""Every page, and the goods and container type cards, on an 800x480 screen with "Адаптировать для разрешения экрана 800х480" on: each named control
lies on the screen (or in a scroll area that does) and no sibling covers it. One screenshot per page is kept
in the build tree (screenshots/800x480/) for a person to judge readability."""

import json
import os

from harness import SHOTS_DIR, SMALL_SCREEN, Rect, Scenario

# The pages of the navigation bar: (screenshot name, section caption, button, page class).
PAGES = [
    ("packing", "Фасовка", "ButtonFasovka", "TFrameFasovkaGood"),
    ("containers", "Фасовка", "ButtonConteyners", "TFrameBoxesList"),
    ("journal", "Фасовка", "ButtonJurnal", "TFrameJurnal"),
    ("overview", "Фасовка", "ButtonOverview", "TFrameOverview"),
    ("goods", "Справочники", "ButtonGoods", "TFrameGoods"),
    ("container-types", "Справочники", "ButtonBoxNames", "TFrameBoxNames"),
    ("operators", "Справочники", "ButtonUsers", "TFrameUsers"),
    ("settings", "Настройки", "ButtonSettings", "TFrameSettings"),
]

# Cards opened from a page by a double click on its list's first row: (screenshot name, page screenshot
# name, list, dialog class).
CARDS = [
    ("goods-card", "goods", "sListView1", "TFGoodEdit"),
    ("container-type-card", "container-types", "ListViewBoxName", "TFAddConteyner"),
]

SMALL_SCREEN_SHOTS = os.path.join(SHOTS_DIR, "800x480")


def named(widget):
    return widget.name and not widget.name.startswith("qt_")


def in_scroll_area(widget):
    return any(a.name == "qt_scrollarea_viewport" for a in widget.ancestors())


def layout_faults(window, screen):
    """What keeps a person from a control: off the screen, cut off by its parent, or under a sibling."""
    faults = []
    frame = Rect(window.data["frame"])
    if not frame.inside(screen):
        faults.append("window %s %r is not inside the screen %r" % (window.cls, frame, screen))
    for widget in window.walk():
        if widget is window or not named(widget):
            continue
        r = widget.rect
        if r.empty():
            faults.append("%s has no size %r" % (widget.path(), r))
            continue
        if not in_scroll_area(widget):
            if not r.inside(screen):
                faults.append("%s %r lies off the screen" % (widget.path(), r))
            parent = widget.parent
            if parent is not None and not r.inside(parent.rect):
                faults.append("%s %r is cut off by %s %r" % (widget.path(), r, parent.path(), parent.rect))
    for widget in window.walk():
        kids = [c for c in widget.children if named(c)]
        for i, a in enumerate(kids):
            for b in kids[i + 1 :]:
                ra, rb = a.rect, b.rect
                w = min(ra.right, rb.right) - max(ra.x, rb.x)
                h = min(ra.bottom, rb.bottom) - max(ra.y, rb.y)
                if w > 1 and h > 1:
                    faults.append("%s %r and %s %r overlap" % (a.path(), ra, b.name, rb))
    return faults


class Pages800x480Test(Scenario):
    screen_size = SMALL_SCREEN

    def setUp(self):
        super().setUp()
        self.ws.settings(GLOBAL__isEkran800480=1)
        self.start_scale()
        self.ws.start()

    def settled(self, condition, what):
        """A dump once the condition holds and the geometry has stopped changing (layouts, animations)."""
        dump = self.ws.wait_for(condition, 15, what)
        previous = None
        for _ in range(20):
            current = json.dumps(dump.data["windows"], sort_keys=True)
            if current == previous:
                return dump
            previous = current
            dump = self.ws.dump()
        return dump

    def check(self, name, dump, window):
        screen = dump.screen(0)
        self.shot(name, SMALL_SCREEN_SHOTS)
        faults = layout_faults(window, screen)
        if faults:
            self.fail("\n  ".join([""] + faults))

    def check_card(self, name, list_name, dialog):
        rows = self.ws.dump().one(name=list_name).rows()
        self.assertTrue(rows, "no row in " + list_name)
        self.screen.double_click(*Rect(rows[0]["rect"]).center)
        dump = self.settled(lambda d: d.window(cls=dialog), "the dialog " + dialog)
        self.check(name, dump, dump.window(cls=dialog))
        self.screen.key("Escape")
        self.ws.wait_for(lambda d: not d.window(cls=dialog), 5, "the dialog closed by Esc")

    def open_section(self, caption, button):
        dump = self.ws.dump()
        if dump.find(name=button):
            return
        # As an operator on a small screen does: the open sections are closed first, so the new one's
        # buttons are not scrolled out of the bar.
        for other in dump.find(cls="QToolButton"):
            if other.checked and other.text != caption and any(a.cls == "LookBar" for a in other.ancestors()):
                self.ws.click(other)
                self.ws.wait_for(lambda d, text=other.text: not any(
                    h.checked for h in d.section_headers(text)), 5, "the section " + other.text + " closed")
        dump = self.ws.dump()
        headers = dump.section_headers(caption)
        self.assertEqual(len(headers), 1, "the navigation section " + caption)
        self.ws.click(headers[0])
        self.ws.wait_for(lambda d: d.find(name=button), 5, "the section " + caption)

    def test_pages(self):
        self.needs("small-screen")
        ws = self.ws
        results = {}
        opened = set()

        with self.step("sign-in"):
            dump = self.settled(lambda d: d.window(cls="TFPasw"), "the sign-in dialog")
            self.check("sign-in", dump, dump.window(cls="TFPasw"))
            self.sign_in()

        for name, section, button, page in PAGES:
            with self.step(name):
                try:
                    self.open_section(section, button)
                    ws.click(ws.dump().one(name=button))
                    dump = self.settled(lambda d: d.find(cls=page), "the page " + page)
                    opened.add(name)
                    self.check(name, dump, dump.window(cls="TFMain"))
                    results[name] = "ok"
                except AssertionError as e:
                    results[name] = str(e)
                    self.keep_evidence(name)
            for card, on_page, list_name, dialog in CARDS:
                if on_page == name and name in opened:
                    with self.step(card):
                        try:
                            self.check_card(card, list_name, dialog)
                            results[card] = "ok"
                        except AssertionError as e:
                            results[card] = str(e)
                            self.keep_evidence(card)
        failed = ["%s: %s" % (k, v) for k, v in results.items() if v != "ok"]
        if failed:
            self.fail("pages with faults at 800x480:\n" + "\n".join(failed))
