"""The dev host's server under process limits, met as a hostile client would:
hundreds of idle sockets under a memory limit, accept failing for want of
descriptors, a huge announced body. Every wait is bounded; the dev host is
ended by each test."""
import os
import resource
import select
import socket
import subprocess
import sys
import tempfile
import time
import unittest

DEVHOST = sys.argv.pop(1) if len(sys.argv) > 1 else "build/src/devhost/nuvel-devhost"


def status_field(pid, name):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(name + ":"):
                return int(line.split()[1]) * 1024
    raise KeyError(name)


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def connect(port):
    return socket.create_connection(("127.0.0.1", port), timeout=5)


def first_line(stream, within=20):
    ready, _, _ = select.select([stream], [], [], within)
    return stream.readline().decode() if ready else ""


def get_setting(port, timeout=10):
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as s:
        body = b'{"key":"k"}'
        s.sendall(b"POST /__invoke/get_setting HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                  b"Content-Length: %d\r\n\r\n%s" % (len(body), body))
        answer = b""
        while True:
            chunk = s.recv(65536)
            if not chunk:
                return answer
            answer += chunk


class HostileClients(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.host = subprocess.Popen([DEVHOST, "--data-dir", self.tmp.name, "--port", "0"],
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        line = first_line(self.host.stdout)
        self.assertIn("listening", line)
        self.port = int(line.rsplit(":", 1)[1].strip("/\n"))
        self.clients = []
        # The threads of the server and the runtime exist once they have served.
        self.assertTrue(get_setting(self.port).endswith(b'{"ok":null}'))

    def tearDown(self):
        for client in self.clients:
            client.close()
        self.host.terminate()
        try:
            self.host.wait(timeout=10)
        finally:
            if self.host.poll() is None:
                self.host.kill()
                self.host.wait()
            self.host.stdout.close()
            self.host.stderr.close()
            self.tmp.cleanup()

    def test_hundreds_of_idle_sockets_under_a_memory_limit(self):
        with open(DEVHOST, "rb") as binary:
            if b"__asan_init" in binary.read():
                self.skipTest("the address sanitizer reserves more address space than any limit allows")
        size = status_field(self.host.pid, "VmSize")
        limit = size + 128 * 1024 * 1024
        resource.prlimit(self.host.pid, resource.RLIMIT_AS, (limit, limit))
        for _ in range(400):
            self.clients.append(connect(self.port))
        time.sleep(1)
        self.assertIsNone(self.host.poll(), "the dev host ended")
        for client in self.clients:
            client.close()
        self.clients = []
        self.assertTrue(get_setting(self.port).endswith(b'{"ok":null}'))
        self.assertIsNone(self.host.poll())

    def test_it_answers_while_a_thousand_idle_sockets_stay_open(self):
        for _ in range(1000):
            self.clients.append(connect(self.port))
        started = time.monotonic()
        for _ in range(8):
            self.assertTrue(get_setting(self.port, timeout=5).endswith(b'{"ok":null}'))
        self.assertLess(time.monotonic() - started, 10)

    def descriptors_once_settled(self):
        """The dev host's open descriptors after one more request, once that
        request's connection and any before it are closed (10 s at most) and
        a moment has passed for the session work that ends after the close."""
        fd_dir = f"/proc/{self.host.pid}/fd"
        before = len(os.listdir(fd_dir))
        self.assertTrue(get_setting(self.port).endswith(b'{"ok":null}'))
        deadline = time.monotonic() + 10
        while len(os.listdir(fd_dir)) > before and time.monotonic() < deadline:
            time.sleep(0.05)
        time.sleep(0.2)
        return len(os.listdir(fd_dir))

    def test_out_of_descriptors_it_waits_instead_of_spinning(self):
        # The sanitizer build checks an object's type the first time it meets
        # it, and the check needs descriptors of its own: the connections of
        # earlier requests are gone before the limit is set, and two
        # descriptors beyond the server's are left for such a check.
        open_now = self.descriptors_once_settled()
        resource.prlimit(self.host.pid, resource.RLIMIT_NOFILE, (open_now + 4, open_now + 4))
        # Idle clients hold the four descriptors left; the rest wait to be accepted.
        for _ in range(20):
            self.clients.append(connect(self.port))
        time.sleep(0.3)
        before = cpu_seconds(self.host.pid)
        time.sleep(1.0)
        spent = cpu_seconds(self.host.pid) - before
        # Spinning, it took a fifth to a half of a core even on a loaded machine.
        self.assertLess(spent, 0.1, "the dev host spun while accept failed")
        for client in self.clients:
            client.close()
        self.clients = []
        self.assertTrue(get_setting(self.port).endswith(b'{"ok":null}'))

    def test_a_huge_announced_body_is_refused_unread(self):
        resident = status_field(self.host.pid, "VmRSS")
        with connect(self.port) as s:
            s.sendall(b"POST /__invoke/import_data HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                      b"Content-Length: 1073741824\r\n\r\n" + b"x" * 65536)
            answer = s.recv(65536)
        self.assertTrue(answer.startswith(b"HTTP/1.1 413 "), answer)
        self.assertLess(status_field(self.host.pid, "VmRSS") - resident, 16 * 1024 * 1024)
        self.assertTrue(get_setting(self.port).endswith(b'{"ok":null}'))


if __name__ == "__main__":
    unittest.main(verbosity=1)
