"""A Wine prefix's serial ports: COM<n> is a link in the prefix's dosdevices
folder, which Wine reads at each open, so a port can be mapped, moved to
another device or taken away while a program runs."""

import contextlib
import os


def map_port(prefix, name, device):
    """Maps COM<n> to a device; a link already there is replaced in one step,
    so an open never finds the port missing on the way."""
    link = os.path.join(prefix, "dosdevices", name.lower())
    temporary = link + ".new"
    with contextlib.suppress(FileNotFoundError):
        os.unlink(temporary)
    os.symlink(device, temporary)
    os.replace(temporary, link)


def unmap_port(prefix, name):
    with contextlib.suppress(FileNotFoundError):
        os.unlink(os.path.join(prefix, "dosdevices", name.lower()))
