#!/usr/bin/env python3
"""Disks that come and go while the window runs: udevd started as the
udisks test starts it (udisks_daemons.py, which also keeps this to one test
at a time on the machine), and the window test program run as root in its
environment, attaching and detaching loop devices itself.

Needs root and loop devices; skips (77) only where the machine has neither,
and never in CI."""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "udisks"))
import udisks_daemons  # noqa: E402


def skip(reason):
    if os.environ.get("CI"):
        print("hotplug: CI must run this test, and it cannot run here: " + reason)
        sys.exit(1)
    print("hotplug: skipped: " + reason)
    sys.exit(77)


def main():
    program = sys.argv[1]
    if os.geteuid() != 0:
        skip("needs root (it attaches loop devices and starts udevd)")
    if not os.path.exists("/dev/loop-control"):
        skip("no loop devices (/dev/loop-control)")
    missing = udisks_daemons.missing_tools()
    if missing:
        skip("missing " + ", ".join(missing))
    with udisks_daemons.PrivateUdisks() as rig:
        env = dict(rig.env, QT_QPA_PLATFORM="offscreen", SLICEWATCHER_UDEVD="1")
        result = subprocess.run([program], env=env, timeout=120, stdin=subprocess.DEVNULL)
    sys.exit(result.returncode)


if __name__ == "__main__":
    main()
