#!/usr/bin/env python3
"""--exit-zero, and the example fact script under the real engine.

--exit-zero makes the status 0 whenever the output was written (findings,
drives that could not be read), and leaves a usage error at 2. Then the
package's example fact script, installed into a facts.d of the test's own,
is run by Debian's ansible-core against localhost with the local connection
(the setup module with fact_path): ansible_local.slicewatcher must hold the
machine's drives, among them a loop device the test attached over an image
cut short, with its identity and its past-end finding.

The Ansible case needs root, loop devices, losetup and ansible; it skips
(77) where any is missing, and fails instead when CI is set.
"""
import json
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from listing_schema import load_listing  # noqa: E402

LIST = None
SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
FACT_SCRIPT = os.path.join(SOURCE, "data", "examples", "slicewatcher.fact")


def run(*args, stdin=None, env=None):
    done = subprocess.run(list(args), input=stdin, capture_output=True, text=True, timeout=120, env=env)
    if done.returncode != 0:
        raise AssertionError("%s: %s%s" % (" ".join(args), done.stdout, done.stderr))
    return done.stdout


def cut_image(path):
    """An MBR image whose partition ends past the image's end: past-end."""
    with open(path, "wb") as f:
        f.truncate(8 << 20)
    run("sfdisk", "-q", path, stdin="label: dos\nlabel-id: 0x5ca1ab1e\nstart=2048, size=12288, type=83\n")
    with open(path, "r+b") as f:
        f.truncate(4 << 20)


class ExitZero(unittest.TestCase):
    def test_status_zero_whenever_the_output_was_written(self):
        with tempfile.TemporaryDirectory() as tmp:
            image = os.path.join(tmp, "cut.img")
            cut_image(image)
            missing = os.path.join(tmp, "missing.img")
            for args in (["--check"], ["--check", "--json"], ["--json"], []):
                plain = subprocess.run([LIST, *args, image, missing], capture_output=True, timeout=60)
                zero = subprocess.run([LIST, *args, "--exit-zero", image, missing], capture_output=True,
                                      timeout=60)
                self.assertNotEqual(plain.returncode, 0, args)
                self.assertEqual(zero.returncode, 0, args)
                # The same output and the same messages: only the status differs.
                self.assertEqual(zero.stdout, plain.stdout, args)
                self.assertEqual(zero.stderr, plain.stderr, args)
            listed = subprocess.run([LIST, "--json", "--check", "--exit-zero", image], capture_output=True,
                                    text=True, timeout=60)
            drives = load_listing(listed.stdout)["drives"]
            self.assertIn("past-end", [f["code"] for f in drives[0]["findings"]])
        usage = subprocess.run([LIST, "--exit-zero", "--no-such-option"], capture_output=True, timeout=60)
        self.assertEqual(usage.returncode, 2)


def ansible_prerequisite():
    if os.geteuid() != 0:
        return "needs root to attach a loop device"
    if not os.path.exists("/dev/loop-control"):
        return "no loop devices in this kernel"
    for tool in ("losetup", "sfdisk", "ansible"):
        if shutil.which(tool) is None:
            return tool + " is not installed (Debian package ansible-core for ansible)"
    return None


class AnsibleFacts(unittest.TestCase):
    def test_the_fact_script_puts_drives_identities_and_findings_under_ansible_local(self):
        why = ansible_prerequisite()
        if why:
            if os.environ.get("CI"):
                self.fail("CI must run the Ansible case: " + why)
            self.skipTest(why)
        with tempfile.TemporaryDirectory() as tmp:
            facts = os.path.join(tmp, "facts.d")
            os.mkdir(facts)
            installed = os.path.join(facts, "slicewatcher.fact")
            shutil.copyfile(FACT_SCRIPT, installed)
            os.chmod(installed, stat.S_IRWXU)
            image = os.path.join(tmp, "cut.img")
            cut_image(image)
            device = run("losetup", "--find", "--show", "--read-only", image).strip()
            try:
                env = dict(os.environ)
                # The fact script calls the program by name: the one built here.
                env["PATH"] = os.path.dirname(os.path.abspath(LIST)) + os.pathsep + env.get("PATH", "")
                env["HOME"] = tmp
                env["ANSIBLE_LOCAL_TEMP"] = os.path.join(tmp, "ansible-local")
                env["ANSIBLE_REMOTE_TEMP"] = os.path.join(tmp, "ansible-remote")
                env["ANSIBLE_LOCALHOST_WARNING"] = "False"
                env["ANSIBLE_INVENTORY_UNPARSED_WARNING"] = "False"
                env["ANSIBLE_NOCOLOR"] = "1"
                out = run("ansible", "localhost", "-c", "local", "-m", "setup",
                          "-a", "fact_path=%s filter=ansible_local" % facts, env=env)
            finally:
                subprocess.run(["losetup", "--detach", device], capture_output=True, timeout=60)
        # "localhost | SUCCESS => {...}"
        self.assertIn("SUCCESS =>", out, out)
        result = json.loads(out[out.index("{"):])
        listing = result["ansible_facts"]["ansible_local"]["slicewatcher"]
        self.assertIsInstance(listing, dict, "the engine kept no JSON: %r" % listing)
        self.assertEqual(listing["schemaVersion"], 1)
        ours = [d for d in listing["drives"] if d["path"] == device]
        self.assertEqual(len(ours), 1, [d["path"] for d in listing["drives"]])
        drive = ours[0]
        self.assertEqual(drive["identity"]["transport"], "loop")
        self.assertEqual(drive["identity"]["backingFile"], image)
        self.assertEqual(drive["identity"]["mbrSignature"], "5ca1ab1e")
        self.assertIn("past-end", [f["code"] for f in drive["findings"]])
        for other in listing["drives"]:
            self.assertIn("identity", other)
            self.assertIn("findings", other)


def main():
    global LIST
    LIST = sys.argv[1]
    unittest.main(argv=[sys.argv[0], "-v", *sys.argv[2:]])


if __name__ == "__main__":
    main()
