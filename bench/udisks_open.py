#!/usr/bin/env python3
"""What a disk lent by udisks2 costs: the whole-process time of
`slicewatcher-list` on one loop device, run by an unprivileged user whom a
polkit rule lets udisks2 open it, against the same listing run by root, who
opens the device itself. Starts its own private bus and daemons (see
tests/udisks/udisks_daemons.py); needs root.

With --hung: the time the same user's listing of N drives takes while
udisksd is stopped (SIGSTOP), answering nothing; one wait for the first
drive's question, none for the others.

  bench/udisks_open.py BUILD/src/slicewatcher-list [--runs N] [--hung N]
"""
import signal
import argparse
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "udisks"))
import udisks_daemons  # noqa: E402


def timed(runner, argv):
    start = time.perf_counter()
    result = runner(argv)
    elapsed = time.perf_counter() - start
    if result.returncode != 0:
        sys.exit("udisks_open: run failed: " + result.stderr.decode(errors="replace"))
    return elapsed * 1000


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--runs", type=int, default=200)
    parser.add_argument("--hung", type=int, default=0, metavar="N")
    args = parser.parse_args()
    if os.geteuid() != 0:
        sys.exit("udisks_open: needs root (it makes a test user and a loop device)")
    if args.hung:
        return hung(args)
    with udisks_daemons.PrivateUdisks() as fixture:
        program = fixture.program(args.binary)
        device = fixture.attach()
        fixture.grant()
        udisks_daemons.wait_for("the rule", lambda: fixture.as_user([program, device]).returncode == 0)
        argv = [program, device]
        # Both go through the same spawn, a change of user included, so
        # that the difference is the open alone.
        def as_root(a):
            return subprocess.run(a, env=fixture.env, user=0, group=0, extra_groups=[], capture_output=True,
                                  timeout=60, stdin=subprocess.DEVNULL)

        timed(as_root, argv)
        timed(fixture.as_user, argv)
        plain, lent = [], []
        for _ in range(args.runs):  # interleaved, so that drift hits both alike
            plain.append(timed(as_root, argv))
            lent.append(timed(fixture.as_user, argv))
    p, l = statistics.median(plain), statistics.median(lent)
    print(f"runs: {args.runs} each, on {device}")
    print(f"plain open (root):          median {p:.2f} ms, min {min(plain):.2f} ms")
    print(f"lent by udisks2 (a user):   median {l:.2f} ms, min {min(lent):.2f} ms")
    print(f"ratio of medians: {l / p:.2f}, extra {l - p:.2f} ms per listing")


def hung(args):
    with udisks_daemons.PrivateUdisks() as fixture:
        program = fixture.program(args.binary)
        devices = [fixture.attach() for _ in range(args.hung)]
        udisksd = fixture.daemons["udisksd"]
        udisksd.send_signal(signal.SIGSTOP)
        try:
            start = time.perf_counter()
            result = fixture.as_user([program] + devices, timeout=600)
            elapsed = time.perf_counter() - start
        finally:
            udisksd.send_signal(signal.SIGCONT)
    print(f"{args.hung} drives, udisksd stopped: {elapsed:.2f} s, exit {result.returncode}")
    print(result.stderr.decode(errors="replace"), end="")


if __name__ == "__main__":
    main()
