"""vesokom-bridge's WebSocket streams over real simulated scales, read by python3-websockets."""
import asyncio
import json
import os
import unittest

import websockets

from bridge_fixture import Bridge, Sim, temp_folder, wait_until, write_settings

LIVENESS = 30  # seconds; only proves that a message comes at all


class BridgeStreamTest(unittest.TestCase):
    def setUp(self):
        self.folder = temp_folder()
        d = self.folder.name
        self.sim = Sim(d, "scale1", 2, "--baud", "9600", "--weight", "1.5")
        settings = write_settings(d, [(1, 2, self.sim.link), (2, 2, os.path.join(d, "absent")),
                                      (3, 15, os.path.join(d, "absent"))])
        self.bridge = Bridge(settings, "--poll-ms", "50")
        self.url = f"ws://127.0.0.1:{self.bridge.port}/api/v1"

    def tearDown(self):
        self.bridge.stop()
        self.sim.unplug()
        self.folder.cleanup()

    async def next_until(self, ws, predicate, seen):
        while True:
            message = json.loads(await asyncio.wait_for(ws.recv(), LIVENESS))
            seen.append(message)
            if predicate(message):
                return message

    def test_a_scale_stream_follows_weight_and_unplugging_without_reconnecting(self):
        async def run():
            seen = []
            async with websockets.connect(self.url + "/scales/1/stream") as ws:
                first = await self.next_until(ws, lambda m: True, seen)
                self.assertEqual((first["num"], first["weight"], first["state"]), (1, 1.5, "ok"))
                self.sim.command("weight 3.125")
                await self.next_until(ws, lambda m: m.get("weight") == 3.125, seen)
                self.sim.unplug()
                gone = await self.next_until(ws, lambda m: m["state"] != "ok", seen)
                self.assertIn(gone["state"], ("disconnected", "no-answer"))
                self.assertIn("error", gone)
                self.sim.plug()
                self.sim.command("weight 0.75")
                await self.next_until(ws, lambda m: m["state"] == "ok" and m["weight"] == 0.75, seen)
            # One message per change: no two in a row say the same.
            keys = [(m["state"], m.get("weight"), m.get("stable")) for m in seen]
            self.assertTrue(all(a != b for a, b in zip(keys, keys[1:])), keys)
        asyncio.run(run())

    def test_the_stream_of_all_scales_starts_with_each_of_them(self):
        async def run():
            async with websockets.connect(self.url + "/stream") as ws:
                states = {}
                while len(states) < 3:
                    message = json.loads(await asyncio.wait_for(ws.recv(), LIVENESS))
                    states[message["num"]] = message["state"]
                self.assertEqual(states, {1: "ok", 2: "disconnected", 3: "no-answer"})
        asyncio.run(run())

    def test_refused_streams(self):
        async def handshake(path, headers):
            try:
                async with websockets.connect(self.url + path, extra_headers=headers):
                    return 101
            except websockets.exceptions.InvalidStatusCode as refused:
                return refused.status_code
        cases = [
            ("/scales/1/stream", {"Origin": "https://evil.example"}, 403),
            ("/scales/9/stream", {}, 404),
            ("/scales/1/stream", {"Origin": f"http://127.0.0.1:{self.bridge.port}"}, 101),
        ]
        for path, headers, status in cases:
            with self.subTest(path=path, headers=headers):
                self.assertEqual(asyncio.run(handshake(path, headers)), status)
        self.assertEqual(self.bridge.request("GET", "/api/v1/scales/1/stream")[0], 426)


class ReaderScaleTest(unittest.TestCase):
    """Types 15 and 5 send their readings by themselves; the bridge has them from the driver's events."""

    def test_readings_come_by_events_over_http_and_streams_and_survive_unplugging(self):
        with temp_folder() as d:
            streaming = Sim(d, "scale15", 15, "--baud", "9600", "--weight", "1.25", "--price", "150",
                            "--cost", "187.5")
            packed = Sim(d, "scale5", 5, "--baud", "9600", "--weight", "2.5")
            bridge = Bridge(write_settings(d, [(1, 15, streaming.link), (2, 5, packed.link)]))
            try:
                # (num, fields of the newest reading); type 15 shows its price and sum, neither says stability.
                for num, fields in ((1, {"weight": 1.25, "price": 150, "sum": 187.5, "stable": None}),
                                    (2, {"weight": 2.5, "price": None, "sum": None, "stable": None})):
                    with self.subTest(num=num):
                        answer = wait_until(lambda: (lambda a: a if a[0] == 200 else None)(
                            bridge.request("GET", f"/api/v1/scales/{num}/weight")))
                        self.assertIsNotNone(answer, f"scale {num} never read")
                        for key, value in fields.items():
                            self.assertEqual(answer[1][key], value, key)
                        self.assertEqual(answer[1]["state"], "ok")
                        self.assertGreaterEqual(answer[1]["age_ms"], 0)

                async def run():
                    seen = []
                    async with websockets.connect(f"ws://127.0.0.1:{bridge.port}/api/v1/scales/1/stream") as ws:
                        async def until(predicate):
                            while True:
                                message = json.loads(await asyncio.wait_for(ws.recv(), LIVENESS))
                                seen.append(message)
                                if predicate(message):
                                    return message
                        await until(lambda m: m.get("weight") == 1.25)
                        streaming.command("weight 3.5")
                        await until(lambda m: m.get("weight") == 3.5)
                        streaming.unplug()
                        gone = await until(lambda m: m["state"] != "ok")
                        self.assertEqual(gone["state"], "no-answer")
                        streaming.plug()
                        streaming.command("weight 0.5")
                        await until(lambda m: m["state"] == "ok" and m["weight"] == 0.5)
                    # A scale streaming the same reading makes no messages: only changes are sent.
                    keys = [(m["state"], m.get("weight"), m.get("price")) for m in seen]
                    self.assertTrue(all(a != b for a, b in zip(keys, keys[1:])), keys)
                asyncio.run(run())
            finally:
                bridge.stop()
                streaming.unplug()
                packed.unplug()


class BridgeStreamTokenTest(unittest.TestCase):
    def test_a_browser_sends_its_token_as_a_subprotocol(self):
        with temp_folder() as d:
            token = "0123456789abcdef-secret"
            with open(os.path.join(d, "token"), "w") as f:
                f.write(token + "\n")
            bridge = Bridge(write_settings(d, [(3, 15, os.path.join(d, "absent"))]), "--token-file",
                            os.path.join(d, "token"))
            try:
                async def run(protocols):
                    try:
                        async with websockets.connect(f"ws://127.0.0.1:{bridge.port}/api/v1/stream",
                                                      subprotocols=protocols) as ws:
                            json.loads(await asyncio.wait_for(ws.recv(), LIVENESS))
                            return ws.subprotocol
                    except websockets.exceptions.InvalidStatusCode as refused:
                        return refused.status_code
                self.assertEqual(asyncio.run(run([token])), token)
                self.assertEqual(asyncio.run(run(["wrong-token-of-some-length"])), 401)
                self.assertEqual(asyncio.run(run(None)), 401)
            finally:
                bridge.stop()


if __name__ == "__main__":
    unittest.main()
