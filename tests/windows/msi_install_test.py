#!/usr/bin/env python3
"""The MSI package as a user meets it, under Wine: `msiexec /i ... /qn`
puts both programs, README.txt and LICENSE.txt into Program Files\\Slicewatcher,
the shortcut to the window into the Start menu and the entry into Apps &
Features; the installed programs run; the entry's own uninstall command
with /qn takes all of it away again. A package of another version replaces
the installed one, unless it is older, and so does another build of the
same version; a folder chosen at the first install stays that of the
upgrades. Those packages are made by the build's own make-msi.cmake, whose
CMake command line (up to -P) comes last.
Runs in the Wine prefix and on the display that scripts/test-windows sets up.
Usage: msi_install_test.py TEST WINE MSI VERSION LIST_EXE WINDOW_EXE README LICENSE
                           CMAKE -DNAME=VALUE... MAKE_MSI_SCRIPT
TEST names the test method to run."""

import os
import shutil
import subprocess
import sys
import re
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from listing_schema import load_listing  # noqa: E402

TEST, WINE, MSI, VERSION, LIST_EXE, WINDOW_EXE, README, LICENSE = sys.argv[1:9]
MAKE_MSI, MAKE_MSI_SCRIPT = sys.argv[9:-1], sys.argv[-1]
PREFIX = os.environ.get("WINEPREFIX", "")
INSTALL_DIR = os.path.join(PREFIX, "drive_c", "Program Files", "Slicewatcher")
WINDOWS_INSTALL_DIR = "C:\\Program Files\\Slicewatcher"
ALL_FILES = {"README.txt", "LICENSE.txt", "bin/slicewatcher.exe", "bin/slicewatcher-list.exe"}
# A package with ALLUSERS=1 puts its shortcuts into the Start menu of all
# users on Windows; Wine 8's installer resolves ProgramMenuFolder to the
# user's own even then (its log says so). Whichever it names, the shortcut
# must be there.
ALL_USERS_MENU = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\"
USER_MENU_END = "\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\"


UNINSTALL_KEYS = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"


def uninstall_key(product_code):
    return UNINSTALL_KEYS + "\\" + product_code
# The value that stands for the shortcut in the Windows Installer's books.
SHORTCUT_KEY = "HKLM\\Software\\Slicewatcher"
# Wine's menu builder would copy the shortcut into the desktop's own menus,
# outside the prefix: the shortcut itself is what is tested here.
ENV = dict(os.environ, WINEDLLOVERRIDES=os.environ.get("WINEDLLOVERRIDES", "") + ";winemenubuilder.exe=d")
MiB = 1 << 20
# Folders chosen with INSTALLDIR=..., as Windows and this side name them.
WINDOWS_CHOSEN_DIRS = {"first": "C:\\Disk Tools\\Slicewatcher\\", "second": "C:\\Tools\\Slices\\"}
CHOSEN_DIRS = {name: os.path.join(PREFIX, "drive_c", *folder[3:-1].split("\\"))
               for name, folder in WINDOWS_CHOSEN_DIRS.items()}


def run(args, timeout=120):
    r = subprocess.run(args, capture_output=True, timeout=timeout, env=ENV)
    return r.returncode, r.stdout, r.stderr


def wine(*args, timeout=120):
    return run([WINE] + list(args), timeout)


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def registry_values(key):
    """The values of a registry key as {name: text}, None when it is not
    there, as `reg query` shows them."""
    status, out, _ = wine("reg", "query", key)
    if status != 0:
        return None
    values = {}
    for line in out.decode("utf-8", "replace").splitlines():
        parts = line.strip().split(None, 2)
        if len(parts) >= 2 and parts[1].startswith("REG_"):
            values[parts[0]] = parts[2] if len(parts) == 3 else ""
    return values


def subkeys(key):
    status, out, _ = wine("reg", "query", key)
    if status != 0:
        return []
    prefix = key.split("\\", 1)[1].lower() + "\\"
    found = []
    for line in out.decode("utf-8", "replace").splitlines():
        line = line.strip()
        at = line.lower().find(prefix)
        if at >= 0:
            found.append(line[at + len(prefix):])
    return found


def installed_products():
    """{ProductCode: Apps & Features entry} of every Slicewatcher installed."""
    found = {}
    for name in subkeys(UNINSTALL_KEYS):
        if re.fullmatch(r"\{[0-9A-Fa-f-]{36}\}", name):
            entry = registry_values(uninstall_key(name))
            if entry is not None and entry.get("DisplayName") == "Slicewatcher":
                found[name.upper()] = entry
    return found


def unix_path(windows):
    """Where a C: path of the prefix is on this side."""
    assert windows[:3].upper() == "C:\\", windows
    return os.path.join(PREFIX, "drive_c", *[part for part in windows[3:].split("\\") if part])


def package_properties(msi):
    r = subprocess.run(["msiinfo", "export", msi, "Property"], capture_output=True, timeout=60, check=True)
    return dict(line.split("\t", 1) for line in r.stdout.decode().splitlines() if "\t" in line)


def package_table(msi, table):
    """The rows of a table of the package as {first column: [the others]}."""
    r = subprocess.run(["msiinfo", "export", msi, table], capture_output=True, timeout=60, check=True)
    rows = [line.split("\t") for line in r.stdout.decode().splitlines()[3:]]
    return {row[0]: row[1:] for row in rows}


def read(path):
    with open(path, "rb") as f:
        return f.read()


def installed_files(folder=INSTALL_DIR):
    found = set()
    for root, _, files in os.walk(folder):
        for name in files:
            found.add(os.path.relpath(os.path.join(root, name), folder).replace(os.sep, "/"))
    return found


def log_text(log):
    """A verbose msiexec log: UTF-16 on Windows, plain text under Wine."""
    try:
        data = read(log)
    except OSError:
        return ""
    return data.decode("utf-16" if data.startswith(b"\xff\xfe") else "utf-8", "replace")


def log_property(log, name):
    """The value a verbose log gives for a property at the end of the install."""
    found = None
    for line in log_text(log).splitlines():
        if line.startswith(f"Property(S): {name} = "):
            found = line.split(" = ", 1)[1]
    return found


def install_log(log):
    return log_text(log)[-4000:] or "(no log)"


def other_versions():
    """One of the same first three parts (all Windows Installer compares),
    and one newer in them."""
    parts = [int(p) for p in VERSION.split(".")] + [0] * (4 - VERSION.count(".") - 1)
    same = parts[:3] + [parts[3] + 1]
    newer = parts[:2] + [parts[2] + 1, 0]
    return [".".join(map(str, same)), ".".join(map(str, newer))]


class MsiPackage(unittest.TestCase):
    """Installs and uninstalls, checked step by step in order."""

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        # A product left installed by an earlier run that stopped half-way
        # would make this install an upgrade of it.
        for code in installed_products():
            wine("msiexec", "/x", code, "/qn")
        # Files a failed run's package left behind (the prefix is the tests' own).
        for folder in [INSTALL_DIR] + list(CHOSEN_DIRS.values()):
            shutil.rmtree(folder, ignore_errors=True)

    def install(self, msi, what, *properties):
        log = self.path(f"install-{len(os.listdir(self.dir.name))}.log")
        status, out, err = wine("msiexec", "/i", windows_path(msi), "/qn", "/l*v", windows_path(log),
                                *properties, timeout=300)
        self.assertEqual(status, 0, f"installing {what}: {out!r} {err!r}\n{install_log(log)}")
        return log

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def disk_image(self):
        """A disk laid out by sfdisk, not by our code: two primary partitions."""
        image = self.path("disk.img")
        with open(image, "wb") as f:
            f.truncate(8 * MiB)
        subprocess.run(["sfdisk", "-q", "--no-reread", "--no-tell-kernel", image],
                       input=b"label: dos\nstart=2048, size=2M, type=7, bootable\nsize=4M, type=83\n",
                       capture_output=True, timeout=60, check=True)
        return image

    def test_install_run_and_uninstall(self):
        self.check_package_tables()
        # What other tests of this prefix left (their temporary folders)
        # is not the installer's.
        before = self.named_on_c()
        log = self.path("install.log")
        status, out, err = wine("msiexec", "/i", windows_path(MSI), "/qn", "/l*v", windows_path(log),
                                timeout=300)
        self.assertEqual(status, 0, f"msiexec /i: {out!r} {err!r}\n{install_log(log)}")
        self.check_files()
        self.check_installed_programs_run()
        self.check_shortcut(log_property(log, "ProgramMenuFolder"))
        uninstall = self.check_apps_and_features_entry()
        # The entry's own command, as Apps & Features runs it, made quiet.
        log = self.path("uninstall.log")
        status, out, err = wine(*uninstall.split(), "/qn", "/l*v", windows_path(log), timeout=300)
        self.assertEqual(status, 0, f"{uninstall} /qn: {out!r} {err!r}\n{install_log(log)}")
        self.check_nothing_left(before)

    def make_package(self, version, name=None):
        name = name or version
        msi = self.path(f"slicewatcher-{name}-win64.msi")
        r = subprocess.run(MAKE_MSI + [f"-DVERSION={version}", f"-DOUTPUT={msi}",
                                       f"-DWORK_DIR={self.path('work-' + name)}", "-P", MAKE_MSI_SCRIPT],
                           capture_output=True, timeout=120)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        return msi

    def installed_entries(self, msi):
        """The Apps & Features entries of the installed products, with the
        package's own product checked to be one of them."""
        found = installed_products()
        self.assertIn(package_properties(msi)["ProductCode"], found, "the package's product is not installed")
        return list(found.values())

    def test_another_version_replaces_it_unless_older(self):
        same, newer = other_versions()
        # Another build of this version is another package of it: the one
        # that Windows Installer used to refuse with error 1638.
        packages = {same: self.make_package(same), newer: self.make_package(newer), VERSION: MSI,
                    "rebuilt": self.make_package(VERSION, "rebuilt")}
        # Each install replaces what is there, in any order of the last part.
        for name in (VERSION, "rebuilt", same, VERSION, newer):
            version = VERSION if name == "rebuilt" else name
            self.install(packages[name], name)
            self.assertEqual([e.get("DisplayVersion") for e in self.installed_entries(packages[name])], [version])
            self.assertEqual(installed_files(), ALL_FILES)
        # An older one is refused, and the newer one stays.
        log = self.path("install-older.log")
        status, _, _ = wine("msiexec", "/i", windows_path(MSI), "/qn", "/l*v", windows_path(log), timeout=300)
        self.assertNotEqual(status, 0, "an older package installed over a newer one")
        # (Wine's log leaves out the launch condition's message under /qn.)
        self.assertEqual(log_property(log, "NEWERVERSIONFOUND"), package_properties(packages[newer])["ProductCode"],
                         "refused for another reason than the newer version")
        self.assertEqual([e.get("DisplayVersion") for e in self.installed_entries(packages[newer])], [newer])
        status, _, err = wine("msiexec", "/x", windows_path(packages[newer]), "/qn", timeout=300)
        self.assertEqual(status, 0, err)
        self.assertEqual(installed_products(), {})
        self.assertFalse(os.path.exists(INSTALL_DIR), f"left behind: {sorted(installed_files())}")

    def test_a_chosen_folder_stays_on_upgrade(self):
        newer_version = other_versions()[1]
        rebuilt = self.make_package(VERSION, "rebuilt")
        newer = self.make_package(newer_version)
        newer_rebuilt = self.make_package(newer_version, newer_version + "-rebuilt")
        # Chosen at the first install, kept by the next ones; another one
        # given on the command line wins. (package, INSTALLDIR given, where)
        steps = ((MSI, "first", "first"), (rebuilt, None, "first"), (newer, None, "first"),
                 (newer_rebuilt, "second", "second"))
        for msi, chosen, expected in steps:
            given = [f"INSTALLDIR={WINDOWS_CHOSEN_DIRS[chosen]}"] if chosen else []
            self.install(msi, f"{os.path.basename(msi)} {given}", *given)
            folder = CHOSEN_DIRS[expected]
            self.assertEqual(installed_files(folder), ALL_FILES, f"not in {folder}")
            for other in [INSTALL_DIR] + [d for d in CHOSEN_DIRS.values() if d != folder]:
                self.assertEqual(installed_files(other), set(), f"files left in {other}")
            (entry,) = self.installed_entries(msi)
            self.assertEqual(entry.get("InstallLocation"), WINDOWS_CHOSEN_DIRS[expected])
        status, _, err = wine("msiexec", "/x", windows_path(newer_rebuilt), "/qn", timeout=300)
        self.assertEqual(status, 0, err)
        self.assertEqual(installed_products(), {})
        self.assertIsNone(registry_values(SHORTCUT_KEY), f"{SHORTCUT_KEY} is still there")
        for folder in CHOSEN_DIRS.values():
            self.assertFalse(os.path.exists(folder), f"left behind in {folder}: {sorted(installed_files(folder))}")

    def check_package_tables(self):
        properties = package_properties(MSI)
        self.assertEqual(properties.get("ProductVersion"), VERSION)
        self.assertRegex(properties.get("ProductCode", ""), r"^\{[0-9A-F-]{36}\}$")
        self.assertEqual(properties.get("ALLUSERS"), "1", "a per-machine package")
        # Each build is a product of its own (the package code is new each
        # time too, and a product code installed from another package is
        # refused).
        self.assertNotEqual(package_properties(self.make_package(VERSION, "rebuilt"))["ProductCode"],
                            properties["ProductCode"])
        # The programs have their versions in the File table: the ones they
        # say they have under Wine; the texts have none.
        files = package_table(MSI, "File")
        for key, exe in (("slicewatcher.exe", WINDOW_EXE), ("slicewatcher_list.exe", LIST_EXE)):
            status, out, err = wine(exe, "--version")
            self.assertEqual(status, 0, err)
            own = re.search(r"file version ([0-9.]+)", out.decode()).group(1)
            self.assertEqual(files[key][3:5], [own, "1033"], f"{key} in the File table")
        for key in ("README.txt", "LICENSE.txt"):
            self.assertEqual(files[key][3:5], ["", ""], f"{key} in the File table")
        # A versioned file has no hash of its own there.
        self.assertEqual(set(package_table(MSI, "MsiFileHash")), {"README.txt", "LICENSE.txt"})

    def check_files(self):
        self.assertEqual(installed_files(),
                         {"README.txt", "LICENSE.txt", "bin/slicewatcher.exe", "bin/slicewatcher-list.exe"})
        for installed, built in (("README.txt", README), ("LICENSE.txt", LICENSE),
                                 ("bin/slicewatcher.exe", WINDOW_EXE),
                                 ("bin/slicewatcher-list.exe", LIST_EXE)):
            self.assertEqual(read(os.path.join(INSTALL_DIR, installed)), read(built),
                             f"{installed} differs from the build's {built}")

    def check_installed_programs_run(self):
        installed_list = WINDOWS_INSTALL_DIR + "\\bin\\slicewatcher-list.exe"
        installed_window = WINDOWS_INSTALL_DIR + "\\bin\\slicewatcher.exe"
        status, out, err = wine(installed_list, "--version")
        self.assertEqual(status, 0, err)
        self.assertIn(f"file version {VERSION}", out.decode())

        image = windows_path(self.disk_image())
        installed = wine(installed_list, "--json", image)
        self.assertEqual(installed[0], 0, installed[2])
        partitions = load_listing(installed[1])["drives"][0]["partitions"]
        self.assertEqual(len(partitions), 2, installed[1])
        self.assertEqual(installed, wine(LIST_EXE, "--json", image), "the installed tool and the built one differ")

        shots = []
        for program, name in ((installed_window, "installed.png"), (WINDOW_EXE, "built.png")):
            status, out, err = wine(program, "--screenshot", windows_path(self.path(name)), image)
            self.assertEqual(status, 0, f"{program} --screenshot: {out!r} {err!r}")
            shots.append(read(self.path(name)))
        self.assertTrue(shots[0].startswith(b"\x89PNG\r\n\x1a\n"), "the installed window wrote no PNG")
        self.assertEqual(shots[0], shots[1], "the installed window draws otherwise than the built one")

    def check_shortcut(self, program_menu):
        self.assertTrue(program_menu == ALL_USERS_MENU or
                        (program_menu.upper().startswith("C:\\USERS\\") and program_menu.endswith(USER_MENU_END)),
                        f"ProgramMenuFolder is no Start menu: {program_menu}")
        shortcut = os.path.join(unix_path(program_menu), "Slicewatcher.lnk")
        self.assertTrue(os.path.isfile(shortcut), f"no {shortcut}")
        # A shell link keeps its target's path as ANSI text in its link info,
        # and its working folder as UTF-16: the installed window, in bin.
        link = read(shortcut).lower()
        target = (WINDOWS_INSTALL_DIR + "\\bin\\slicewatcher.exe").lower()
        self.assertIn(target.encode("ascii"), link, f"{shortcut} does not lead to {target}")
        folder = (WINDOWS_INSTALL_DIR + "\\bin").lower()
        self.assertIn(folder.encode("utf-16-le"), link, f"{shortcut} does not start in {folder}")

    def check_apps_and_features_entry(self):
        product_code = package_properties(MSI)["ProductCode"]
        entry = registry_values(uninstall_key(product_code))
        self.assertIsNotNone(entry, f"no {uninstall_key(product_code)}")
        self.assertEqual(entry.get("DisplayName"), "Slicewatcher")
        self.assertEqual(entry.get("DisplayVersion"), VERSION)
        self.assertEqual(entry.get("Publisher"), "The Slicewatcher developers")
        self.assertEqual(entry.get("NoModify"), "0x1")
        self.assertEqual(entry.get("NoRepair"), "0x1")
        self.assertEqual(entry.get("InstallLocation"), WINDOWS_INSTALL_DIR + "\\")
        self.assertEqual(entry.get("URLInfoAbout"), "https://github.com/slicewatcher/slicewatcher")
        self.assertEqual(entry.get("HelpLink"), "https://github.com/slicewatcher/slicewatcher/issues")
        self.assertEqual(entry.get("Contact"), "The Slicewatcher developers")
        self.assertEqual(entry.get("Comments"),
                         "Shows how each disk is partitioned. Reads partition tables only; never writes a disk.")
        uninstall = entry.get("UninstallString", "")
        self.assertEqual(uninstall.lower(), "msiexec.exe /x" + product_code.lower())
        return uninstall

    @staticmethod
    def named_on_c():
        return {os.path.join(root, name) for root, dirs, files in os.walk(os.path.join(PREFIX, "drive_c"))
                for name in dirs + files if "slicewatcher" in name.lower()}

    def check_nothing_left(self, before):
        self.assertFalse(os.path.exists(INSTALL_DIR), f"left behind: {sorted(installed_files())}")
        # Nothing new of that name anywhere on C: (the Start menus, the
        # installer's own copies of the icon and the package).
        self.assertEqual(sorted(self.named_on_c() - before), [], "left on C:")
        self.assertEqual(installed_products(), {}, "the Apps & Features entry is still there")
        self.assertIsNone(registry_values(SHORTCUT_KEY), f"{SHORTCUT_KEY} is still there")


if __name__ == "__main__":
    if not PREFIX:
        print("msi_install_test: WINEPREFIX is not set; scripts/test-windows sets up the Wine prefix "
              "and display this test runs in", file=sys.stderr)
        sys.exit(1 if os.environ.get("CI") else 77)
    unittest.main(argv=[sys.argv[0], "MsiPackage." + TEST], verbosity=2)
