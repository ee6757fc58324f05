#!/usr/bin/env python3
"""The service's command against the real engine: Debian's
prometheus-node-exporter reads the file it writes through its textfile
collector, a Prometheus server scrapes the exporter every 200 ms and
evaluates the example alert rules, and its HTTP API answers with the
findings and counts the file holds.

The command is the service's ExecStart, run as the service would be, so
far as that goes without systemd: in a network namespace of its own, with
no capability and no new privileges, on images with known faults (a grown
GPT whose backup is misplaced, a partition past the end, a missing file) and
a read-only loop device of the grown image. Its file is written whole: a
run that fails leaves the old one and no temporary file.

Everything listens on 127.0.0.1 on ports the test picks, keeps its data in
a temporary directory and is stopped by the test. Needs root, losetup,
unshare, setpriv and Debian's prometheus and prometheus-node-exporter; skips
(77) without them, and fails instead when CI is set.
"""
import json
import os
import shlex
import shutil
import socket
import stat
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse
import urllib.request

LIST = UNIT = SCRIPT = RULES = None
EXPORTER = "prometheus-node-exporter"
SCRAPE = "200ms"


def run(*args, stdin=None):
    done = subprocess.run(list(args), input=stdin, capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        raise AssertionError("%s: %s%s" % (" ".join(args), done.stdout, done.stderr))
    return done.stdout


def read(path):
    with open(path) as f:
        return f.read()


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def exec_start(unit):
    lines = [l for l in read(unit).splitlines() if l.startswith("ExecStart=")]
    assert len(lines) == 1, lines
    return shlex.split(lines[0][len("ExecStart="):])


def samples(text):
    """{(name, frozenset(labels)): value} of an exposition, comments skipped."""
    out = {}
    for line in text.splitlines():
        if not line or line.startswith("#"):
            continue
        series, value = line.rsplit(" ", 1)
        name, _, labels = series.partition("{")
        pairs = [p.split("=", 1) for p in labels.rstrip("}").split('",') if p]
        # An empty label is no label to Prometheus (partition="" of a
        # finding on the whole disk).
        out[(name, frozenset((k, v.strip('"')) for k, v in pairs if v != '""'))] = float(value)
    return out


def missing_prerequisite():
    for tool in ("prometheus", EXPORTER, "losetup", "unshare", "setpriv", "sfdisk"):
        if shutil.which(tool) is None:
            return "%s is not installed" % tool
    if os.geteuid() != 0 or not os.path.exists("/dev/loop-control"):
        return "needs root and loop devices"
    return None


class Engine(unittest.TestCase):
    maxDiff = None

    def setUp(self):
        self.tmp = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.tmp, True)
        self.textfiles = self.path("textfile")
        os.mkdir(self.textfiles)

    def path(self, name):
        return os.path.join(self.tmp, name)

    def start(self, *args):
        log = open(self.path(os.path.basename(args[0]) + ".log"), "w")
        self.addCleanup(log.close)
        process = subprocess.Popen(list(args), stdout=log, stderr=subprocess.STDOUT, cwd=self.tmp)

        def stop():
            process.terminate()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        self.addCleanup(stop)
        return process

    def service_command(self, *paths):
        """ExecStart with the script from the source tree and the output in
        the test's own directory, confined as the unit confines it."""
        argv = exec_start(UNIT)
        self.assertEqual(os.path.basename(argv[0]), os.path.basename(SCRIPT))
        self.assertEqual(len(argv), 2, argv)
        out = os.path.join(self.textfiles, os.path.basename(argv[1]))
        env = dict(os.environ, PATH=os.path.dirname(LIST) + os.pathsep + os.environ["PATH"])
        return out, subprocess.run(["unshare", "--net", "setpriv", "--no-new-privs", "--bounding-set=-all",
                                    "--inh-caps=-all", SCRIPT, out, *paths],
                                   capture_output=True, text=True, timeout=60, env=env)

    def query(self, port, promql):
        url = "http://127.0.0.1:%d/api/v1/query?%s" % (port, urllib.parse.urlencode({"query": promql}))
        with urllib.request.urlopen(url, timeout=5) as answer:
            body = json.load(answer)
        self.assertEqual(body["status"], "success", body)
        return {frozenset(r["metric"].items()): float(r["value"][1]) for r in body["data"]["result"]}

    def test_prometheus_scrapes_what_the_service_writes(self):
        begun = time.monotonic()
        images = {}
        for name, table, size in (("sound.img", "label: dos\nstart=2048, size=4096\n", 8),
                                  ("grown.img", "label: gpt\nstart=2048, size=4096\n", 16),
                                  ("cut.img", "label: dos\nstart=2048, size=12288\n", 4)):
            images[name] = self.path(name)
            with open(images[name], "wb") as f:
                f.truncate(8 << 20)
            run("sfdisk", "-q", images[name], stdin=table)
            with open(images[name], "r+b") as f:
                f.truncate(size << 20)
        shutil.copy(images["grown.img"], self.path("loop.img"))
        device = run("losetup", "--find", "--show", "--read-only", self.path("loop.img")).strip()
        self.addCleanup(subprocess.run, ["losetup", "--detach", device], capture_output=True, timeout=60)
        paths = [images["sound.img"], images["grown.img"], images["cut.img"], self.path("missing.img"), device]

        out, done = self.service_command(*paths)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertEqual(os.listdir(self.textfiles), [os.path.basename(out)])
        self.assertEqual(stat.S_IMODE(os.stat(out).st_mode), 0o644)
        written = read(out)
        inode = os.stat(out).st_ino
        # A run that fails (the lister refuses an option) keeps the old file.
        _, failed = self.service_command("--no-such-option")
        self.assertNotEqual(failed.returncode, 0)
        self.assertEqual(os.listdir(self.textfiles), [os.path.basename(out)])
        self.assertEqual((read(out), os.stat(out).st_ino), (written, inode))
        # A second run replaces the file by a rename, never writing into it.
        self.assertEqual(self.service_command(*paths)[1].returncode, 0)
        self.assertNotEqual(os.stat(out).st_ino, inode)
        in_file = samples(read(out))

        exporter, server = free_port(), free_port()
        self.start(EXPORTER, "--web.listen-address=127.0.0.1:%d" % exporter, "--collector.disable-defaults",
                   "--collector.textfile", "--collector.textfile.directory=" + self.textfiles)
        with open(self.path("prometheus.yml"), "w") as f:
            f.write("global:\n  scrape_interval: %s\n  evaluation_interval: %s\n"
                    "rule_files:\n  - %s\n"
                    "scrape_configs:\n  - job_name: node\n    static_configs:\n"
                    "      - targets: ['127.0.0.1:%d']\n" % (SCRAPE, SCRAPE, json.dumps(RULES), exporter))
        prometheus = self.start("prometheus", "--config.file=" + self.path("prometheus.yml"),
                                "--storage.tsdb.path=" + self.path("data"),
                                "--web.listen-address=127.0.0.1:%d" % server)

        wanted = {"drive": device, "code": "gpt-backup-misplaced"}
        deadline = time.monotonic() + 30
        found = pending = None
        # The example alert rules on the real series, pending for their hold
        # time: the error past the end, the missing image, and the loop
        # device, whose partition the kernel never scanned.
        expected = {("SlicewatcherTableError", images["cut.img"]),
                    ("SlicewatcherDriveUnreadable", self.path("missing.img")),
                    ("SlicewatcherKernelDisagrees", device)}
        while True:
            self.assertIsNone(prometheus.poll(), read(self.path("prometheus.log")))
            try:
                found = self.query(server, 'slicewatcher_finding{code="gpt-backup-misplaced"}')
                alerts = self.query(server, 'ALERTS{alertstate="pending"}')
                pending = {(dict(m)["alertname"], dict(m)["drive"]) for m in alerts}
                if any(wanted.items() <= dict(m).items() for m in found) and pending == expected:
                    break
            except OSError:
                pass  # not listening yet
            self.assertLess(time.monotonic(), deadline,
                            "Prometheus has no gpt-backup-misplaced or not the alerts: %s %s\n%s\n%s"
                            % (found, pending, read(self.path("prometheus.log"))[-3000:],
                               read(self.path(EXPORTER + ".log"))[-2000:]))
            time.sleep(0.1)

        target = "127.0.0.1:%d" % exporter
        self.assertEqual({dict(m)["drive"] for m in found}, {images["grown.img"], device})
        for m in found:
            self.assertEqual((dict(m)["instance"], dict(m)["job"], dict(m)["severity"]), (target, "node", "warning"))
        self.assertEqual(list(self.query(server, "node_textfile_scrape_error").values()), [0.0])
        # Every series of the file, with its value, and nothing else.
        scraped = self.query(server, '{__name__=~"slicewatcher_.*"}')
        self.assertEqual({(dict(m)["__name__"], m - {("__name__", dict(m)["__name__"]), ("instance", target),
                                                     ("job", "node")}): v for m, v in scraped.items()},
                         in_file)
        counts = {(dict(m)["drive"], dict(m)["severity"]): v
                  for m, v in self.query(server, "slicewatcher_findings").items()}
        self.assertGreaterEqual(counts[(images["cut.img"], "error")], 1)
        self.assertEqual(counts[(images["sound.img"], "error")], 0)
        # The loop device's table is the grown image's, copied to another
        # file: its duplicate-disk-id (the copy has the image's disk GUID)
        # the one warning more; attached without partition scanning, the
        # kernel reads no table of it: one note more (kernel-no-scan).
        self.assertEqual(counts[(device, "warning")], counts[(images["grown.img"], "warning")] + 1)
        self.assertEqual(counts[(device, "note")], counts[(images["grown.img"], "note")] + 1)
        partitions = {dict(m)["drive"]: v for m, v in self.query(server, "slicewatcher_partitions").items()}
        self.assertEqual(partitions, {images["sound.img"]: 1, images["grown.img"]: 1, images["cut.img"]: 1,
                                      device: 1})
        print("from the images to Prometheus's answer: %.1f s" % (time.monotonic() - begun))


def main():
    global LIST, UNIT, SCRIPT, RULES
    LIST, UNIT, SCRIPT, RULES = (os.path.abspath(a) for a in sys.argv[1:5])
    why = missing_prerequisite()
    if why:
        print(("CI must run the Prometheus engine test: " if os.environ.get("CI") else "skipped: ") + why)
        sys.exit(1 if os.environ.get("CI") else 77)
    unittest.main(argv=[sys.argv[0], "-v", *sys.argv[5:]])


if __name__ == "__main__":
    main()
