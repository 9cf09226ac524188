"""The bridge's live page in headless Chromium, driven over the DevTools protocol: the weight it shows
follows the simulated scale."""
import asyncio
import json
import os
import re
import shutil
import subprocess
import time
import unittest
import urllib.request

import websockets

from bridge_fixture import Bridge, Sim, temp_folder, wait_until, write_settings

CHROMIUM = shutil.which("chromium") or shutil.which("chromium-browser")


@unittest.skipIf(CHROMIUM is None, "chromium is not installed (scripts/setup installs it)")
class BridgePageTest(unittest.TestCase):
    def setUp(self):
        self.folder = temp_folder()
        d = self.folder.name
        self.sim = Sim(d, "scale1", 2, "--baud", "9600", "--weight", "1.5")
        self.bridge = Bridge(write_settings(d, [(1, 2, self.sim.link), (2, 2, os.path.join(d, "absent"))]),
                             "--poll-ms", "50")
        self.profile = os.path.join(d, "profile")
        self.browser = subprocess.Popen(
            [CHROMIUM, "--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
             "--user-data-dir=" + self.profile, "--remote-debugging-port=0",
             f"http://127.0.0.1:{self.bridge.port}/"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def tearDown(self):
        self.browser.terminate()
        self.browser.wait(30)
        self.bridge.stop()
        self.sim.unplug()
        self.folder.cleanup()

    def page_socket_url(self):
        active = os.path.join(self.profile, "DevToolsActivePort")
        def written():
            if not os.path.exists(active):
                return None
            with open(active) as f:
                return f.read().split()
        port = wait_until(written, 60)[0]

        def page():
            with urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list", timeout=10) as answer:
                targets = json.load(answer)
            return next((t["webSocketDebuggerUrl"] for t in targets if t.get("type") == "page"), None)
        return wait_until(page, 60)

    def test_the_page_shows_the_scales_live(self):
        status, html, headers = self.bridge.request("GET", "/")
        self.assertEqual(status, 200)
        self.assertIn('lang="ru"', html)
        self.assertIn("default-src 'none'", headers["Content-Security-Policy"])
        self.assertIsNone(re.search(r'(src|href)\s*=\s*"(https?:)?//', html), "an outside asset")

        async def run():
            async with websockets.connect(self.page_socket_url(), max_size=None) as devtools:
                ids = iter(range(1, 1_000_000))

                async def evaluate(expression):
                    call = next(ids)
                    await devtools.send(json.dumps({"id": call, "method": "Runtime.evaluate",
                                                    "params": {"expression": expression, "returnByValue": True}}))
                    while True:
                        answer = json.loads(await devtools.recv())
                        if answer.get("id") == call:
                            return answer["result"]["result"].get("value")

                async def shown_until(expected, seconds=30):
                    deadline = time.monotonic() + seconds
                    while time.monotonic() < deadline:
                        shown = await evaluate(
                            "[...document.querySelectorAll('#scales tr')].map(r => r.querySelector('.weight').textContent"
                            " + '|' + r.querySelector('.state').textContent).join(';')")
                        if shown == expected:
                            return time.monotonic()
                        await asyncio.sleep(0.01)
                    self.fail(f"the page shows {shown!r}, not {expected!r}")

                await shown_until("1.500|в порядке;—|отключены")
                self.sim.command("weight 2.75")
                changed = time.monotonic()
                shown = await shown_until("2.750|в порядке;—|отключены")
                # Reported, not asserted: speed belongs to the benchmarks on a shared machine.
                print(f"\npage showed the new weight {1000 * (shown - changed):.0f} ms after the scale had it")
                self.assertEqual(await evaluate("document.getElementById('status').textContent"),
                                 "Показания обновляются.")
        asyncio.run(run())


if __name__ == "__main__":
    unittest.main()
