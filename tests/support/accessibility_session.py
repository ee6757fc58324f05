"""A desktop session for tests that read the window as a screen reader does:
a virtual X display (Xvfb), a session bus of its own and at-spi2-core's
accessibility bus on it, with this process's pyatspi connected to them."""

import os
import shutil
import subprocess
import sys
import time

from virtual_display import start_xvfb, stop

BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


def missing_for_screen_reader(tools=("Xvfb", "xdotool", "dbus-daemon")):
    """What this machine lacks for such a test, as a skip reason, or None."""
    missing = [t for t in tools if shutil.which(t) is None]
    if not os.path.exists(BUS_LAUNCHER):
        missing.append("at-spi2-core")
    try:
        import gi
        gi.require_version("Atspi", "2.0")
    except (ImportError, ValueError):
        missing.append("python3-pyatspi (for " + sys.executable + ")")
    return "missing: " + ", ".join(missing) if missing else None


def start_accessibility_session(add_cleanup, runtime_dir):
    """Starts the display and the buses, each ended by add_cleanup. Returns
    the environment a window is started with, pyatspi and GLib's main
    context. The accessibility library keeps its first connection to the bus
    for the process's life, so a process starts one session only."""
    xvfb, number = start_xvfb("1024x768x24")
    add_cleanup(stop, xvfb)
    assert number, "Xvfb did not start"
    # The accessibility bus's launcher, started by this bus, puts its socket
    # in XDG_RUNTIME_DIR/at-spi (else in ~/.cache/at-spi, named by DISPLAY):
    # given this session's own, sessions run side by side (loops of a test,
    # other build trees) do not take one another's socket.
    bus_env = dict(os.environ, XDG_RUNTIME_DIR=runtime_dir, DISPLAY=":" + number)
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1", "--nopidfile"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, env=bus_env)
    add_cleanup(stop, bus)
    add_cleanup(bus.stdout.close)
    address = bus.stdout.readline().strip()
    assert address, "dbus-daemon did not start"
    env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    env.update(DISPLAY=":" + number, XDG_RUNTIME_DIR=runtime_dir, DBUS_SESSION_BUS_ADDRESS=address,
               QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    os.environ.update(DISPLAY=env["DISPLAY"], DBUS_SESSION_BUS_ADDRESS=address, XDG_RUNTIME_DIR=runtime_dir)
    # Imported only now: the library takes its bus from the environment.
    import pyatspi
    from gi.repository import GLib
    # Asking for the desktop starts the accessibility bus, which the window
    # must find running when it starts.
    pyatspi.Registry.getDesktop(0).childCount
    return env, pyatspi, GLib.MainContext.default()


def pump_events(context, seconds):
    """Lets GLib's main context deliver the bus's events for that long: the
    focus and the description a test waits for come as events."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        time.sleep(0.02)


def start_window(add_cleanup, env, command):
    """Starts the window in the session, stopped by add_cleanup, and waits
    until it shows. Returns the process and the X window's id."""
    app = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    add_cleanup(stop, app)
    found = subprocess.run(["xdotool", "search", "--sync", "--name", "Slicewatch 1.0.0"], env=env,
                           capture_output=True, timeout=30)
    return app, found.stdout.decode().split()[0]


def press_key(env, name):
    """One key, as a user presses it, to the window that has the focus."""
    subprocess.run(["xdotool", "key", "--clearmodifiers", name], env=env, check=True, timeout=10)
