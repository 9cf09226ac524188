"""vesokom-bridge over real simulated scales: the HTTP answers and the refusals of a hostile client."""
import os
import socket
import unittest

from bridge_fixture import Bridge, Sim, temp_folder, wait_until, write_settings


class BridgeHttpTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = temp_folder()
        d = cls.folder.name
        cls.sim = Sim(d, "scale1", 2, "--baud", "9600", "--weight", "1.5")
        # Type 8 has a zero command, type 2 has none.
        cls.zeroing = Sim(d, "scale4", 8, "--baud", "9600")
        cls.settings = write_settings(d, [(1, 2, cls.sim.link), (2, 2, os.path.join(d, "absent")),
                                          (3, 15, os.path.join(d, "absent")), (4, 8, cls.zeroing.link)])
        cls.bridge = Bridge(cls.settings, "--allow-origin", "https://pos.example")

    @classmethod
    def tearDownClass(cls):
        cls.bridge.stop()
        cls.sim.unplug()
        cls.zeroing.unplug()
        cls.folder.cleanup()

    def test_routes(self):
        # (method, path, body, status, fields the answer must hold)
        cases = [
            ("GET", "/api/v1/health", None, 200, {"status": "ok", "scales": 4, "driver": "3.4.1 (03.04.2016)"}),
            ("GET", "/api/v1/scales/1/weight", None, 200,
             {"num": 1, "weight": 1.5, "unit": "kg", "state": "ok", "price": None, "sum": None}),
            ("GET", "/api/v1/scales/2/weight", None, 503, {"num": 2, "state": "disconnected"}),
            ("GET", "/api/v1/scales/3/weight", None, 503, {}),
            ("GET", "/api/v1/scales/9/weight", None, 404, {}),
            ("GET", "/api/v1/scales/1x/weight", None, 404, {}),
            ("POST", "/api/v1/scales/1/tare", None, 200, {"num": 1}),
            ("POST", "/api/v1/scales/1/price", '{"price": 12.5}', 409, {}),
            ("POST", "/api/v1/scales/1/zero", None, 409, {}),
            ("POST", "/api/v1/scales/4/zero", None, 200, {"num": 4, "result": "done"}),
            ("POST", "/api/v1/scales/2/zero", None, 409, {}),
            ("POST", "/api/v1/scales/1/price", '{"price": "cheap"}', 400, {}),
            ("POST", "/api/v1/scales/1/price", '{"price": 1e300}', 400, {}),
            ("POST", "/api/v1/scales/1/price", "[", 400, {}),
            ("GET", "/api/v1/scales/1/tare", None, 405, {}),
            ("DELETE", "/api/v1/scales", None, 405, {}),
            ("GET", "/api/v1/nothing", None, 404, {}),
        ]
        for method, path, body, status, fields in cases:
            with self.subTest(method=method, path=path, body=body):
                got, data, headers = self.bridge.request(method, path, body)
                self.assertEqual(got, status, data)
                self.assertTrue(headers["Content-Type"].startswith("application/json"))
                if status >= 400:
                    self.assertIsInstance(data.get("error"), str)
                for key, value in fields.items():
                    self.assertEqual(data[key], value, key)

    def test_weight_follows_the_scale_and_the_list_shows_states(self):
        # 2.001 has no exact binary form: the JSON must still say 2.001, not 2.0010000000000003.
        self.sim.command("weight 2.001")
        self.assertTrue(wait_until(lambda: self.bridge.request("GET", "/api/v1/scales/1/weight")[1].get("weight") == 2.001))
        status, data, _ = self.bridge.request("GET", "/api/v1/scales/1/weight")
        self.assertRegex(data["time"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$")
        self.assertGreaterEqual(data["age_ms"], 0)
        self.bridge.request("GET", "/api/v1/scales/2/weight")
        status, scales, _ = self.bridge.request("GET", "/api/v1/scales")
        self.assertEqual(status, 200)
        self.assertEqual([(s["num"], s["type"]) for s in scales], [(1, 2), (2, 2), (3, 15), (4, 8)])
        self.assertEqual(scales[0]["port"], self.sim.link)
        self.assertEqual({s["num"]: s["state"] for s in scales}[2], "disconnected")

    def test_host_and_origin(self):
        port = self.bridge.port
        # (headers, status, whether a CORS header comes back)
        cases = [
            ({"Host": f"localhost:{port}"}, 200, False),
            ({"Host": f"[::1]:{port}"}, 200, False),
            ({"Host": f"attacker.example:{port}"}, 403, False),  # DNS rebinding
            ({"Host": f"127.0.0.1:{port + 1}"}, 403, False),
            ({"Origin": "https://pos.example"}, 200, True),
            ({"Origin": f"http://127.0.0.1:{port}"}, 200, True),  # the bridge's own page
            ({"Origin": "https://evil.example"}, 403, False),
            ({"Origin": "null"}, 403, False),
        ]
        for headers, status, cors in cases:
            with self.subTest(headers=headers):
                got, data, answer = self.bridge.request("GET", "/api/v1/health", headers=headers)
                self.assertEqual(got, status, data)
                self.assertEqual("Access-Control-Allow-Origin" in answer, cors)
        status, _, answer = self.bridge.request("OPTIONS", "/api/v1/scales/1/tare",
                                                headers={"Origin": "https://pos.example",
                                                         "Access-Control-Request-Method": "POST"})
        self.assertEqual(status, 204)
        self.assertIn("POST", answer["Access-Control-Allow-Methods"])

    def test_malformed_and_oversized_requests_are_refused_and_closed(self):
        host = f"Host: 127.0.0.1:{self.bridge.port}\r\n".encode()
        cases = [
            (b"GET /api/v1/health HTTP/1.1\r\n" + host + b"X-Big: " + b"a" * 20000 + b"\r\n\r\n", "431"),
            (b"GET /" + b"a" * 20000 + b" HTTP/1.1\r\n" + host + b"\r\n", "431"),
            (b"POST /api/v1/scales/1/price HTTP/1.1\r\n" + host + b"Content-Length: 10000000\r\n\r\n", "413"),
            (b"GET /api/v1/health HTTP/1.1\r\n" + host + b"Content-Length: -5\r\n\r\n", "400"),
            (b"\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03" + b"\x00" * 40 + b"\r\n\r\n", "400"),
        ]
        for data, status in cases:
            with self.subTest(data=data[:40]):
                line, closed = self.bridge.raw(data)
                self.assertIn(" " + status + " ", line + " ")
                self.assertTrue(closed)
        self.assertEqual(self.bridge.request("GET", "/api/v1/health")[0], 200)

    def test_idle_and_unread_connections_do_not_shut_others_out(self):
        idle = []
        try:
            for _ in range(1000):
                s = socket.create_connection(("127.0.0.1", self.bridge.port), timeout=30)
                idle.append(s)
            # A client that asks for answers and never reads them.
            greedy = socket.create_connection(("127.0.0.1", self.bridge.port), timeout=30)
            greedy.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
            greedy.sendall(f"GET /api/v1/scales HTTP/1.1\r\nHost: 127.0.0.1:{self.bridge.port}\r\n\r\n".encode() * 2000)
            idle.append(greedy)
            status, data, _ = self.bridge.request("GET", "/api/v1/health")
            self.assertEqual(status, 200, data)
            self.assertEqual(self.bridge.request("GET", "/api/v1/scales/1/weight")[0], 200)
        finally:
            for s in idle:
                s.close()
        self.assertIsNone(self.bridge.process.poll())


class BridgeStartTest(unittest.TestCase):
    def test_refused_configurations(self):
        import subprocess
        from bridge_fixture import BRIDGE, DRIVER
        with temp_folder() as d:
            short = os.path.join(d, "short")
            with open(short, "w") as f:
                f.write("abc\n")
            # (arguments, what the refusal says)
            cases = [
                (["--listen", "0.0.0.0:0"], "--token-file"),
                (["--listen", "0.0.0.0:0", "--token-file", short], "shorter than 16"),
                (["--listen", "localhost:80"], "numeric address"),
                (["--poll-ms", "0"], "--poll-ms"),
                (["--settings", os.path.join(d, "none.ini")], "no settings file"),
                (["--bogus"], "unknown option"),
            ]
            for args, message in cases:
                with self.subTest(args=args):
                    done = subprocess.run([BRIDGE, "--driver", DRIVER, *args], capture_output=True, text=True, timeout=30)
                    self.assertNotEqual(done.returncode, 0)
                    self.assertIn(message, done.stderr)

    def test_token_on_a_non_loopback_address(self):
        with temp_folder() as d:
            token = os.path.join(d, "token")
            with open(token, "w") as f:
                f.write("0123456789abcdef-secret\n")
            settings = write_settings(d, [])
            bridge = Bridge.__new__(Bridge)
            import subprocess
            from bridge_fixture import BRIDGE, DRIVER
            bridge.process = subprocess.Popen([BRIDGE, "--listen", "0.0.0.0:0", "--settings", settings, "--driver", DRIVER,
                                               "--token-file", token], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                              text=True)
            try:
                bridge.port = int(bridge.process.stdout.readline().rsplit(":", 1)[1])
                cases = [
                    ({}, 401),
                    ({"Authorization": "Bearer wrong"}, 401),
                    ({"Authorization": "Bearer 0123456789abcdef-secre"}, 401),
                    ({"Authorization": "Bearer 0123456789abcdef-secret"}, 200),
                    ({"Authorization": "bearer 0123456789abcdef-secret"}, 200),
                ]
                for headers, status in cases:
                    with self.subTest(headers=headers):
                        self.assertEqual(bridge.request("GET", "/api/v1/health", headers=headers)[0], status)
            finally:
                bridge.stop()


if __name__ == "__main__":
    unittest.main()
