"""A read-only loop device over fault_fs's view of an image file, for the
tests that make a disk fail, stall or slow down in the kernel: fault_fs
serves the image and answers EIO, late or nothing for the byte ranges
named, and the loop device turns that into the block layer's own."""

import contextlib
import os
import subprocess
import tempfile
import time


def wait_for(condition, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.02)
    return condition()


def children_of(pid):
    """The process ids whose parent is pid, from /proc."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == pid:
            found.append(int(entry))
    return found


@contextlib.contextmanager
def faulty_disk(test, fault_fs, image, *faults, sector_size=512):
    """Yields the loop device and the daemon. Detaches, unmounts and ends
    the daemon after."""
    with tempfile.TemporaryDirectory(prefix="slicewatcher-fuse-") as tmp:
        mountpoint = os.path.join(tmp, "mnt")
        os.mkdir(mountpoint)
        log = open(os.path.join(tmp, "fault_fs.log"), "w+")
        daemon = subprocess.Popen([fault_fs, image, mountpoint, *faults],
                                  stdin=subprocess.DEVNULL, stdout=log, stderr=log)
        device = None
        try:
            served = os.path.join(mountpoint, "disk.img")
            if not wait_for(lambda: daemon.poll() is not None or os.path.exists(served), 10) \
                    or daemon.poll() is not None:
                log.seek(0)
                test.fail("fault_fs did not mount: " + log.read())
            attach = subprocess.run(["losetup", "--read-only", "--find", "--show",
                                     "--sector-size", str(sector_size), served],
                                    capture_output=True, text=True, timeout=30)
            test.assertEqual(attach.returncode, 0, "losetup: " + attach.stderr)
            device = attach.stdout.strip()
            yield device, daemon
        finally:
            if device:
                subprocess.run(["losetup", "--detach", device], capture_output=True, timeout=30)
            if daemon.poll() is None:
                subprocess.run(["umount", mountpoint], capture_output=True, timeout=30)
                try:
                    daemon.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    daemon.kill()
                    daemon.wait(timeout=10)
            # A daemon that was killed leaves its mount behind.
            subprocess.run(["umount", "--lazy", mountpoint], capture_output=True, timeout=30)
            log.close()
