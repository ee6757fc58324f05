#!/usr/bin/env python3
"""Disks lent by udisks2 to a user who may not open them: on a private system
bus with polkitd, systemd-udevd and udisksd, an unprivileged user reads a
read-only loop device exactly as root does once a polkit rule grants it, is
refused in well under a second without the rule, is told when udisks2 is not
there, hangs or runs without polkit (a hung udisksd is asked once, not once
per drive), and with --no-udisks never reaches the bus at all. The window
that opens no drive asks udisks2 once and says why in its box. A stand-in for
udisksd gives the answers a real one cannot give here: a dismissed prompt,
a udisks2 without OpenDevice, and descriptors that must be refused.

  udisks_test.py LIST_BIN FAKE_UDISKS_BIN [WINDOW_BIN]

Needs root (it makes a user, a group and loop devices); skips (77) only
where the machine cannot do that, and never in CI."""

import os
import re
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import udisks_daemons  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from listing_schema import load_listing  # noqa: E402
import unittest_main  # noqa: E402

LIST = sys.argv[1] if len(sys.argv) > 1 else "build/src/slicewatcher-list"
FAKE = sys.argv[2] if len(sys.argv) > 2 else "build/tests/udisks/fake_udisks"
WINDOW = sys.argv[3] if len(sys.argv) > 3 else None
OPEN_FAILED = "Could not open physical disk for IO!"
NOT_AUTHORISED = "(not authorised by udisks2)"
DISMISSED = "(authorisation dismissed)"
UNAVAILABLE = ("(Permission denied; udisks2 is not available: run as root, join the disk group, "
               "or open an image)")


def strace_connects(fixture, argv, log):
    """argv run as the test user under strace; the socket paths it connected to."""
    traced = ["strace", "-f", "-qq", "-e", "trace=connect", "-e", "signal=none", "-s", "256", "-o", log,
              "-u", fixture.name, "--"] + argv
    # LeakSanitizer cannot work under ptrace and would fail the run.
    env = dict(fixture.user_env, ASAN_OPTIONS=fixture.user_env.get("ASAN_OPTIONS", "") + ":detect_leaks=0")
    result = subprocess.run(traced, env=env, capture_output=True, timeout=60,
                            stdin=subprocess.DEVNULL, cwd=fixture.root)
    with open(log) as f:
        paths = re.findall(r'sun_path="([^"]*)"', f.read())
    return result, paths


class Monitor:
    """Counts the method calls on the private bus with dbus-monitor, which
    sees every message; a Ping to the bus itself marks when it listens."""

    def __init__(self, fixture):
        self.fixture = fixture
        self.out = tempfile.TemporaryFile()
        self.proc = subprocess.Popen(
            ["dbus-monitor", "--address", fixture.address, "type='method_call',interface='org.freedesktop.UDisks2.Block'",
             "type='method_call',interface='org.freedesktop.UDisks2.Manager'", "type='method_call',member='Ping'"],
            stdout=self.out, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        udisks_daemons.wait_for("dbus-monitor", self._ping_seen)

    def _ping_seen(self):
        subprocess.run(["gdbus", "call", "--system", "--dest", "org.freedesktop.DBus", "--object-path",
                        "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.Peer.Ping"],
                       env=self.fixture.env, capture_output=True, timeout=10)
        return b"member=Ping" in self.text().encode()

    def text(self):
        self.out.seek(0)
        return self.out.read().decode(errors="replace")

    def calls(self, member):
        return len(re.findall(r"member=%s\b" % member, self.text()))

    def stop(self):
        self.proc.terminate()
        self.proc.wait(5)
        self.out.close()


class LentByUdisks(unittest.TestCase):
    # The cases run in name order: the refusals first (no rule yet), then the
    # grant, and udisksd is stopped last.

    @classmethod
    def setUpClass(cls):
        cls.fixture = udisks_daemons.PrivateUdisks().__enter__()
        cls.addClassCleanup(cls.fixture.__exit__, None, None, None)
        cls.list = cls.fixture.program(LIST)
        cls.window = cls.fixture.program(WINDOW) if WINDOW else None
        cls.devices = [cls.fixture.attach() for _ in range(3)]
        cls.device = cls.devices[0]

    def assertOnlyLine(self, stderr, line):
        self.assertEqual(stderr.decode().splitlines(), [line])

    def test_1_refused_without_a_rule_asks_once_and_at_once(self):
        monitor = Monitor(self.fixture)
        try:
            start = time.monotonic()
            result = self.fixture.as_user([self.list] + self.devices)
            elapsed = time.monotonic() - start
        finally:
            calls = (monitor.calls("ResolveDevice"), monitor.calls("OpenDevice"))
            monitor.stop()
        self.assertEqual(result.returncode, 1)
        self.assertNotIn(b"Slicewatch", result.stdout)  # no caption: nothing was read
        self.assertEqual(result.stderr.decode().splitlines(),
                         ["%s: %s %s" % (d, OPEN_FAILED, NOT_AUTHORISED) for d in self.devices])
        self.assertLess(elapsed, 1.0)
        # Three drives, one question: after the refusal nothing asks again.
        self.assertEqual(calls, (1, 1))

    def test_1_refused_window_leaves_the_drive_out_and_says_why(self):
        if not self.window:
            self.skipTest("the window is not built")
        shot = os.path.join(self.fixture.root, "home", "refused.png")
        monitor = Monitor(self.fixture)
        try:
            result = self.fixture.as_user([self.window, "--screenshot", shot] + self.devices)
        finally:
            calls = (monitor.calls("ResolveDevice"), monitor.calls("OpenDevice"))
            monitor.stop()
        # The picture shows the sample disk, no drive asked for: status 1.
        self.assertEqual(result.returncode, 1, result.stderr)
        lines = result.stderr.decode().splitlines()
        self.assertIn("slicewatcher: %s: not listed, it cannot be opened %s" % (self.device, NOT_AUTHORISED), lines)
        # The window itself says why no disk opened, in the box that offers
        # the sample disk (offscreen, a box goes to stderr and takes its
        # first button, Yes), having asked udisks2 once for all three.
        self.assertEqual(calls, (1, 1))
        self.assertIn("Error: No disk could be opened:", lines)
        for device in self.devices:
            self.assertIn("%s: not authorised by udisks2" % device, lines)
        self.assertIn("Show the built-in sample disk?", lines)
        demo = os.path.join(self.fixture.root, "home", "demo.png")
        self.assertEqual(self.fixture.as_user([self.window, "--screenshot", demo, "--demo"]).returncode, 0)
        with open(shot, "rb") as a, open(demo, "rb") as b:
            self.assertEqual(a.read(), b.read())

    def test_1_refused_json_carries_the_whole_reason(self):
        result = self.fixture.as_user([self.list, "--json", self.device])
        self.assertEqual(result.returncode, 1)
        drive = load_listing(result.stdout)["drives"][0]
        self.assertEqual((drive["caption"], drive["error"]), (None, "%s %s" % (OPEN_FAILED, NOT_AUTHORISED)))

    def test_2_granted_both_programs_show_what_root_sees(self):
        self.fixture.grant()
        # polkitd reads a new rule within a second or so.
        udisks_daemons.wait_for("the rule", lambda: self.fixture.as_user([self.list, self.device]).returncode == 0)
        for args in (["--json", "--containers"], []):
            mine = self.fixture.as_user([self.list] + args + [self.device])
            roots = self.fixture.as_root([self.list] + args + [self.device])
            self.assertEqual(mine.returncode, 0, mine.stderr)
            self.assertEqual(mine.stderr, b"")
            self.assertEqual(mine.stdout, roots.stdout)
        self.assertIn(b'"bytes":33554432', self.fixture.as_user([self.list, "--json", self.device]).stdout)
        # Found by the drive map rather than named: the same through udisks2.
        mapped = load_listing(self.fixture.as_user([self.list, "--json"]).stdout)["drives"]
        named = load_listing(self.fixture.as_root([self.list, "--json", self.device]).stdout)["drives"][0]
        mine = next(d for d in mapped if d["path"] == self.device)
        self.assertEqual((mine["error"], mine["bytes"], mine["partitions"]),
                         (None, named["bytes"], named["partitions"]))

        if self.window:
            shots = {}
            for who, runner in (("user", self.fixture.as_user), ("root", self.fixture.as_root)):
                shots[who] = os.path.join(self.fixture.root, "home", who + ".png")
                result = runner([self.window, "--screenshot", shots[who], self.device])
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertNotIn(b"not listed", result.stderr)
            with open(shots["user"], "rb") as a, open(shots["root"], "rb") as b:
                self.assertEqual(a.read(), b.read())

    def test_2_granted_run_uses_the_private_bus_only(self):
        self.fixture.grant()
        udisks_daemons.wait_for("the rule", lambda: self.fixture.as_user([self.list, self.device]).returncode == 0)
        result, paths = strace_connects(self.fixture, [self.list, self.device],
                                        os.path.join(self.fixture.root, "granted.trace"))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(paths, [self.fixture.socket])

    def test_3_no_udisks_never_reaches_the_bus(self):
        for program in filter(None, [self.list, self.window]):
            argv = [program, "--no-udisks", self.device]
            if program == self.window:
                argv[1:1] = ["--screenshot", os.path.join(self.fixture.root, "home", "no-udisks.png")]
            result, paths = strace_connects(self.fixture, argv, os.path.join(self.fixture.root, "no-udisks.trace"))
            self.assertEqual([p for p in paths if "bus" in p], [], program)
            if program == self.list:
                self.assertEqual(result.returncode, 1)
                self.assertOnlyLine(result.stderr, "%s: %s (Permission denied)" % (self.device, OPEN_FAILED))
            else:
                self.assertIn("(Permission denied)", result.stderr.decode())

    def test_4_hung_udisksd_costs_one_wait(self):
        # A stopped udisksd takes every call and answers none: the first
        # drive waits for its answer, the second asks nothing.
        # The bus still delivers the calls, so the monitor sees each one
        # asked (bench/udisks_open.py --hung measures the wait).
        udisksd = self.fixture.daemons["udisksd"]
        monitor = Monitor(self.fixture)
        udisksd.send_signal(signal.SIGSTOP)
        try:
            result = self.fixture.as_user([self.list] + self.devices[:2], timeout=100)
        finally:
            udisksd.send_signal(signal.SIGCONT)
            calls = (monitor.calls("ResolveDevice"), monitor.calls("OpenDevice"))
            monitor.stop()
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr.decode().splitlines(),
                         ["%s: %s %s" % (d, OPEN_FAILED, UNAVAILABLE) for d in self.devices[:2]])
        # Two drives, one question that got no answer, and no second one.
        self.assertEqual(calls, (1, 0))

    def test_4_without_polkit_says_it_is_not_available(self):
        # udisks2 runs and the grant is in place, but nobody answers for
        # polkit: udisks2 refuses, and that refusal is not polkit's.
        self.fixture.grant()
        self.fixture.stop_polkitd()
        result = self.fixture.as_user([self.list] + self.devices[:2])
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr.decode().splitlines(),
                         ["%s: %s %s" % (d, OPEN_FAILED, UNAVAILABLE) for d in self.devices[:2]])

    def test_4_without_udisks_says_it_is_not_available(self):
        self.fixture.stop_udisksd()
        for address in (self.fixture.address, "unix:path=" + os.path.join(self.fixture.root, "no-bus")):
            result = self.fixture.as_user([self.list, self.device], env={"DBUS_SYSTEM_BUS_ADDRESS": address})
            self.assertEqual(result.returncode, 1)
            self.assertOnlyLine(result.stderr, "%s: %s %s" % (self.device, OPEN_FAILED, UNAVAILABLE))
        # The window says the same without the terminal's advice to run as
        # root, in its stderr line and in its box.
        if self.window:
            shot = os.path.join(self.fixture.root, "home", "unavailable.png")
            result = self.fixture.as_user([self.window, "--screenshot", shot, self.device])
            self.assertEqual(result.returncode, 1, result.stderr)
            lines = result.stderr.decode().splitlines()
            self.assertIn("slicewatcher: %s: not listed, it cannot be opened (Permission denied; udisks2 is not "
                          "available)" % self.device, lines)
            self.assertIn("%s: Permission denied; udisks2 is not available" % self.device, lines)
            self.assertNotIn(b"root", result.stderr)


    def test_5_stand_in_answers(self):
        self.fixture.stop_udisksd()
        rw = self.fixture.attach(read_only=False, known_to_udisks=False)
        cases = [
            # mode, the disk asked for, what is lent, whether the listing
            # reads it, the calls that were answered
            ("dismiss", self.device, [], False, ["ResolveDevice", "OpenDevice"]),
            ("old", self.device, [self.device], True, ["ResolveDevice", "OpenForBackup"]),
            ("lend", self.device, [self.device], True, ["ResolveDevice", "OpenDevice"]),
            # Another disk than the one asked for, and the right one open for
            # writing.
            ("lend", self.device, [self.devices[1]], False, ["ResolveDevice", "OpenDevice"]),
            ("writable", rw, [rw], False, ["ResolveDevice", "OpenDevice"]),
        ]
        for mode, asked, lends, reads, calls in cases:
            with self.subTest(mode=mode, lends=lends):
                log = self.fixture.serve("fake", [FAKE, mode] + lends)
                try:
                    result = self.fixture.as_user([self.list, "--json", asked])
                finally:
                    self.fixture.stop("fake")
                with open(log) as f:
                    self.assertEqual(f.read().split(), calls)
                if reads:
                    self.assertEqual(result.returncode, 0, result.stderr)
                    self.assertEqual(result.stdout, self.fixture.as_root([self.list, "--json", asked]).stdout)
                else:
                    self.assertEqual(result.returncode, 1)
                    self.assertIn(b'"bytes":null', result.stdout)
                    if mode == "dismiss":
                        self.assertOnlyLine(result.stderr, "%s: %s %s" % (asked, OPEN_FAILED, DISMISSED))

    def test_5_stand_in_dismissed_once_asks_no_more(self):
        self.fixture.stop_udisksd()
        log = self.fixture.serve("fake", [FAKE, "dismiss"])
        try:
            result = self.fixture.as_user([self.list] + self.devices)
        finally:
            self.fixture.stop("fake")
        with open(log) as f:
            self.assertEqual(f.read().split(), ["ResolveDevice", "OpenDevice"])
        self.assertEqual(result.stderr.decode().splitlines(),
                         ["%s: %s %s" % (d, OPEN_FAILED, DISMISSED) for d in self.devices])


def cannot_run_here():
    if os.geteuid() != 0:
        return "needs root: it makes a test user, a group and loop devices"
    if udisks_daemons.missing_tools():
        return "missing: " + " ".join(udisks_daemons.missing_tools())
    probe = subprocess.run(["losetup", "--find"], capture_output=True)
    if probe.returncode != 0:
        return "no loop device here: " + probe.stderr.decode().strip()
    return None


if __name__ == "__main__":
    why = cannot_run_here()
    if why:
        print(("CI must run the udisks2 tests: " if os.environ.get("CI") else "skipped: ") + why)
        sys.exit(1 if os.environ.get("CI") else 77)
    # A stop from outside (a CTest timeout) still stops the daemons.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    unittest_main.main()
