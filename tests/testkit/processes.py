"""Ending the helper processes a test or benchmark started."""
import subprocess
import time


def end_processes(processes, grace=5):
    """Asks every process still running to end, all at once and newest first,
    then waits for them together; one still running after GRACE seconds is
    killed."""
    for p in reversed(processes):
        if p.poll() is None:
            p.terminate()
    deadline = time.monotonic() + grace
    for p in reversed(processes):
        try:
            p.wait(max(0.1, deadline - time.monotonic()))
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()
