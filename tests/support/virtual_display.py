"""What the tests that run the real window on a virtual X display share:
starting Xvfb and stopping the processes they start."""

import os
import subprocess


def stop(proc):
    """Ends a process the test started: asked first, killed after 5 s."""
    proc.terminate()
    try:
        proc.wait(5)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def start_xvfb(screen):
    """Starts Xvfb with one screen of `screen` (e.g. "1024x768x24"). The
    server picks a free display itself and writes its number to a pipe
    (-displayfd), so tests running at the same time never race for one.
    Returns the process and the display's number, "" if it did not start."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen, "-nolisten", "tcp"],
                            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as f:
        number = f.readline().strip()
    return xvfb, number
