"""The system's administration tools (sfdisk, blkid, losetup, mkfs.*,
partx) live in the sbin directories, which a normal user's PATH lacks,
although most of them work for that user on image files. Importing this
module puts those directories at the end of PATH, so that the tests find
the tools there, and a test that still cannot run says the real reason
(needs root) rather than "not installed"."""

import os

SBIN_DIRECTORIES = ("/usr/local/sbin", "/usr/sbin", "/sbin")


def add_sbin_directories():
    path = [d for d in os.environ.get("PATH", "").split(os.pathsep) if d]
    path += [d for d in SBIN_DIRECTORIES if d not in path]
    os.environ["PATH"] = os.pathsep.join(path)


add_sbin_directories()
