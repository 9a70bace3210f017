"""A private X server for tests and benchmarks: Xvfb on a display number of
its own choosing, so parallel runs never collide."""
import os
import subprocess
import time


def start_x_server():
    """Starts Xvfb with one 1280x1024 screen; answers the process (the caller
    ends it by its id) and the DISPLAY value."""
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            pass_fds=[write_fd], stderr=subprocess.DEVNULL)
    os.close(write_fd)
    number = b""
    deadline = time.monotonic() + 15
    while not number.endswith(b"\n") and time.monotonic() < deadline:
        chunk = os.read(read_fd, 16)
        if not chunk:
            break
        number += chunk
    os.close(read_fd)
    if not number.strip().isdigit():
        xvfb.kill()
        xvfb.wait()
        raise RuntimeError("Xvfb did not report its display")
    return xvfb, ":" + number.decode().strip()
