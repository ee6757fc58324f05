"""A private udisks2 for tests and benchmarks: its own system bus (reached
through DBUS_SYSTEM_BUS_ADDRESS, so the machine's bus is neither needed nor
touched), polkitd, systemd-udevd and udisksd on it, a test user in a test
group, and read-only loop devices. Every process is stopped by its id and
every file, user and group made is removed again, whatever happens."""

import contextlib
import fcntl
import os
import pwd
import shutil
import signal
import subprocess
import tempfile
import time

DBUS_DAEMON = "dbus-daemon"
POLKITD = "/usr/lib/polkit-1/polkitd"
UDEVD = "/lib/systemd/systemd-udevd"
UDISKSD = "/usr/libexec/udisks2/udisksd"
TOOLS = [DBUS_DAEMON, POLKITD, UDEVD, UDISKSD, "udevadm", "gdbus", "dbus-monitor", "losetup", "sfdisk",
         "useradd", "groupadd", "userdel", "groupdel"]
RULES_DIR = "/etc/polkit-1/rules.d"
MiB = 1 << 20

BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path={socket}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <deny own="*"/>
    <deny send_type="method_call"/>
    <allow send_type="signal"/>
    <allow send_requested_reply="true" send_type="method_return"/>
    <allow send_requested_reply="true" send_type="error"/>
    <allow receive_type="method_call"/>
    <allow receive_type="method_return"/>
    <allow receive_type="error"/>
    <allow receive_type="signal"/>
    <allow send_destination="org.freedesktop.DBus" send_interface="org.freedesktop.DBus"/>
    <allow send_destination="org.freedesktop.DBus" send_interface="org.freedesktop.DBus.Introspectable"/>
    <allow send_destination="org.freedesktop.DBus" send_interface="org.freedesktop.DBus.Properties"/>
  </policy>
  <policy user="root">
    <allow send_destination="org.freedesktop.DBus" send_interface="org.freedesktop.DBus.Monitoring"/>
  </policy>
  <!-- The policies of polkit and udisks2; no service directories, so that
       nothing is started on demand and a stopped udisksd stays stopped. -->
  <includedir>/usr/share/dbus-1/system.d</includedir>
  <includedir>/etc/dbus-1/system.d</includedir>
</busconfig>
"""

RULE = """polkit.addRule(function(action, subject) {
  if (action.id.indexOf("org.freedesktop.udisks2.open-device") == 0 && subject.isInGroup("%s"))
    return polkit.Result.YES;
});
"""


def missing_tools():
    return [t for t in TOOLS if shutil.which(t) is None]


def run(args, check=True, **kw):
    return subprocess.run(args, capture_output=True, timeout=60, check=check, **kw)


def wait_for(what, test, seconds=10.0):
    deadline = time.monotonic() + seconds
    while not test():
        if time.monotonic() > deadline:
            raise RuntimeError("timed out waiting for " + what)
        time.sleep(0.02)


class PrivateUdisks:
    """Use as a context manager; the daemons run from __enter__ on."""

    def __init__(self):
        self._undo = contextlib.ExitStack()
        self.daemons = {}
        self.devices = []

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self._undo.close()
            raise
        return self

    def __exit__(self, *exc):
        self._undo.close()

    # -- setting up ---------------------------------------------------------

    def _start(self):
        # One at a time on a machine: udevd exists once, and the rules
        # directory is shared. The lock is on a file that is there anyway.
        lock = open(UDISKSD, "rb")
        self._undo.callback(lock.close)
        fcntl.flock(lock, fcntl.LOCK_EX)

        self.root = tempfile.mkdtemp(prefix="slicewatcher-udisks-")
        self._undo.callback(shutil.rmtree, self.root, True)
        os.chmod(self.root, 0o755)
        self.socket = os.path.join(self.root, "bus")
        self.address = "unix:path=" + self.socket
        self.env = dict(os.environ, DBUS_SYSTEM_BUS_ADDRESS=self.address)

        config = os.path.join(self.root, "bus.conf")
        with open(config, "w") as f:
            f.write(BUS_CONFIG.format(socket=self.socket))
        self._daemon("dbus-daemon", [DBUS_DAEMON, "--config-file=" + config, "--nofork", "--nopidfile"])
        wait_for("the bus", lambda: os.path.exists(self.socket))
        self._daemon("polkitd", [POLKITD, "--no-debug"])
        self._wait_name("org.freedesktop.PolicyKit1")
        # udisksd sees only devices that udev has processed, and needs udevd
        # the whole time; one that runs already (a real system) serves too.
        if run(["udevadm", "control", "--ping"], check=False).returncode != 0:
            made_run_udev = not os.path.exists("/run/udev")
            if made_run_udev:
                self._undo.callback(shutil.rmtree, "/run/udev", True)
            self._daemon("udevd", [UDEVD])
            wait_for("udevd", lambda: run(["udevadm", "control", "--ping"], check=False).returncode == 0)
        self.start_udisksd()

        self.name = "swud%d" % os.getpid()
        run(["groupadd", "--system", self.name])
        self._undo.callback(run, ["groupdel", self.name], False)
        run(["useradd", "--system", "--no-create-home", "--gid", self.name, "--shell", "/usr/sbin/nologin",
             self.name])
        self._undo.callback(run, ["userdel", self.name], False)
        user = pwd.getpwnam(self.name)
        self.uid, self.gid = user.pw_uid, user.pw_gid
        home = os.path.join(self.root, "home")
        os.mkdir(home, 0o700)
        os.chown(home, self.uid, self.gid)
        self.user_env = dict(self.env, HOME=home, XDG_RUNTIME_DIR=home, XDG_CACHE_HOME=home,
                             USER=self.name, LOGNAME=self.name, QT_QPA_PLATFORM="offscreen")
        self._sanitizer_options_for_user()
        self.rule = os.path.join(RULES_DIR, "49-slicewatcher-test-%d.rules" % os.getpid())
        self._undo.callback(self.revoke)

    def _daemon(self, name, argv):
        log = open(os.path.join(self.root, name + ".log"), "wb")
        self._undo.callback(log.close)
        proc = subprocess.Popen(argv, env=self.env, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                start_new_session=True)
        self.daemons[name] = proc
        self._undo.callback(self._stop, name)

    def _stop(self, name):
        proc = self.daemons.pop(name, None)
        if proc is None:
            return
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()

    def _wait_name(self, name):
        run(["gdbus", "wait", "--system", "--timeout", "10", name], env=self.env)

    def _sanitizer_options_for_user(self):
        # A sanitized build names a suppressions file in the tree, which the
        # test user may not be able to read: hand it a copy.
        options = self.user_env.get("LSAN_OPTIONS", "")
        parts = []
        for part in options.split(":"):
            if part.startswith("suppressions="):
                copy = os.path.join(self.root, "lsan-suppressions.txt")
                shutil.copyfile(part[len("suppressions="):], copy)
                os.chmod(copy, 0o644)
                part = "suppressions=" + copy
            parts.append(part)
        if options:
            self.user_env["LSAN_OPTIONS"] = ":".join(parts)

    # -- what the tests use -------------------------------------------------

    def start_udisksd(self):
        self._daemon("udisksd", [UDISKSD])
        self._wait_name("org.freedesktop.UDisks2")

    def stop_udisksd(self):
        self._stop("udisksd")

    def stop_polkitd(self):
        self._stop("polkitd")

    def serve(self, name, argv):
        """Runs a stand-in for udisksd until stop(name); its output goes to
        the returned file."""
        self._daemon(name, argv)
        self._wait_name("org.freedesktop.UDisks2")
        return os.path.join(self.root, name + ".log")

    def stop(self, name):
        self._stop(name)

    def grant(self):
        """Lets the test group open devices through udisks2."""
        with open(self.rule, "w") as f:
            f.write(RULE % self.name)
        os.chmod(self.rule, 0o644)

    def revoke(self):
        with contextlib.suppress(FileNotFoundError):
            os.remove(self.rule)

    def program(self, path):
        """A copy of a built program that the test user may run wherever the
        tree lies (a clone under /root is closed to others)."""
        copy = os.path.join(self.root, os.path.basename(path))
        if not os.path.exists(copy):
            shutil.copy2(path, copy)
            os.chmod(copy, 0o755)
        return copy

    def attach(self, read_only=True, known_to_udisks=True, size=32 * MiB, script="label: dos\n{dev}1 : start=2048, size=8M, type=c, bootable\n"
                                            "{dev}2 : size=16M, type=5\n{dev}5 : size=4M, type=83\n"
                                            "{dev}6 : size=4M, type=82\n"):
        """A loop device (read-only unless asked) over a new partitioned
        image, once udisks2 knows its size (unless udisksd is not wanted)."""
        image = tempfile.mktemp(dir=self.root, suffix=".img")
        with open(image, "wb") as f:
            f.truncate(size)
        run(["sfdisk", "-q", "--no-reread", "--no-tell-kernel", image], input=script.format(dev=image).encode())
        device = run(["losetup", "--find", "--show"] + (["--read-only"] if read_only else []) + [image]
                     ).stdout.decode().strip()
        self._undo.callback(run, ["losetup", "--detach", device], False)
        self.devices.append(device)
        run(["udevadm", "trigger", "--action=change", "--settle", device], check=False)
        if known_to_udisks:
            wait_for("udisks2 to see " + device, lambda: self.udisks_size(device) == size)
        return device

    def udisks_size(self, device):
        found = run(["gdbus", "call", "--system", "--dest", "org.freedesktop.UDisks2", "--object-path",
                     "/org/freedesktop/UDisks2/Manager", "--method",
                     "org.freedesktop.UDisks2.Manager.ResolveDevice", "{'path': <'%s'>}" % device, "{}"],
                    check=False, env=self.env).stdout.decode()
        start = found.find("'/")
        if start < 0:
            return None
        obj = found[start + 1:found.index("'", start + 1)]
        size = run(["gdbus", "call", "--system", "--dest", "org.freedesktop.UDisks2", "--object-path", obj,
                    "--method", "org.freedesktop.DBus.Properties.Get", "org.freedesktop.UDisks2.Block", "Size"],
                   check=False, env=self.env).stdout.decode()
        digits = "".join(c for c in size.split("uint64")[-1] if c.isdigit())
        return int(digits) if digits else None

    def as_user(self, argv, env=None, timeout=60):
        """Runs argv as the test user (no supplementary groups)."""
        return subprocess.run(argv, env=dict(self.user_env, **(env or {})), user=self.uid, group=self.gid,
                              extra_groups=[], capture_output=True, timeout=timeout, stdin=subprocess.DEVNULL,
                              cwd=self.root)

    def as_root(self, argv, timeout=60):
        return subprocess.run(argv, env=dict(self.env, QT_QPA_PLATFORM="offscreen"), capture_output=True,
                              timeout=timeout, stdin=subprocess.DEVNULL, cwd=self.root)
