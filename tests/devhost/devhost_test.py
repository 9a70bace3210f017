"""End-to-end checks of the native side through nuvel-devhost."""
import json
import os
import resource
import select
import socket
import sqlite3
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.request

DEVHOST = sys.argv.pop(1) if len(sys.argv) > 1 else "build/src/devhost/nuvel-devhost"


def batch(data_dir, requests, *extra, file_size_limit=None):
    """Runs the dev host on REQUESTS. FILE_SIZE_LIMIT, in bytes, is set for
    the dev host alone, as `ulimit -f` in a shell would set it; the child
    starts with SIGXFSZ at its default handling (Python, which ignores it
    itself, gives it back to every child), so only the program can keep the
    signal from ending it."""
    lines = "\n".join(json.dumps(r) if not isinstance(r, str) else r for r in requests) + "\n"
    limit = None
    if file_size_limit is not None:
        def limit():
            resource.setrlimit(resource.RLIMIT_FSIZE, (file_size_limit, resource.RLIM_INFINITY))
    done = subprocess.run([DEVHOST, "--data-dir", data_dir, "--batch", *extra], input=lines,
                          capture_output=True, text=True, timeout=30, preexec_fn=limit, restore_signals=True)
    return done, [json.loads(l) for l in done.stdout.splitlines()]


class Batch(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.data = os.path.join(self.tmp.name, "data")

    def tearDown(self):
        self.tmp.cleanup()

    def test_answers_in_order_one_line_each(self):
        done, out = batch(self.data, [
            {"cmd": "set_setting", "args": {"key": "escritorio_bandeja_activo", "value": "1"}},
            {"cmd": "get_setting", "args": {"key": "escritorio_bandeja_activo"}},
            {"cmd": "get_setting", "args": {"key": "nada"}},
            {"cmd": "get_shared_text"},
            {"cmd": "drenar_acciones_widget", "args": {}},
            {"cmd": "Get_setting", "args": {"key": "x"}},
            {"cmd": "get_setting", "args": {}},
            {"cmd": "set_setting", "args": {"key": "k", "value": 5}},
            "not json",
        ])
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(out[:5], [{"ok": None}, {"ok": "1"}, {"ok": None}, {"ok": None},
                                   {"ok": {"capturar": False, "completadas": [], "ir_a": None,
                                           "sesion_iniciar": False, "sesion_otra": False,
                                           "sesion_terminar": False}}])
        self.assertEqual(out[5], {"err": "command Get_setting not found"})
        self.assertIn("`key`", out[6]["err"])
        self.assertIn("`get_setting`", out[6]["err"])
        self.assertIn("`value`", out[7]["err"])
        self.assertIn("invalid request line", out[8]["err"])
        self.assertTrue(os.path.isfile(os.path.join(self.data, "vuro.db")))

    def test_settings_survive_a_restart(self):
        batch(self.data, [{"cmd": "set_setting", "args": {"key": "tema_idioma", "value": "de"}}])
        _, out = batch(self.data, [{"cmd": "get_setting", "args": {"key": "tema_idioma"}}])
        self.assertEqual(out, [{"ok": "de"}])

    def test_poisoned_lock_after_a_fault_holding_it(self):
        _, out = batch(self.data, [
            {"cmd": "__test_fail_holding_database"},
            {"cmd": "get_setting", "args": {"key": "k"}},
            {"cmd": "set_setting", "args": {"key": "k", "value": "v"}},
            {"cmd": "refrescar_widget"},
            {"cmd": "es_gnome"},
            {"cmd": "__test_fail_holding_server"},
            {"cmd": "__test_fail_holding_server"},
        ], "--test-hooks")
        self.assertTrue(out[0]["err"].startswith("internal error"))
        poisoned = {"err": "poisoned lock: another task failed inside"}
        self.assertEqual(out[1:4], [poisoned] * 3)
        self.assertIn("ok", out[4])
        self.assertTrue(out[5]["err"].startswith("internal error"))
        self.assertEqual(out[6], poisoned)
        # Without the flag the hooks are unknown names.
        _, plain = batch(self.data, [{"cmd": "__test_fail_holding_database"}])
        self.assertEqual(plain, [{"err": "command __test_fail_holding_database not found"}])

    def test_answers_each_line_while_the_input_stays_open(self):
        # A caller that waits for each answer before writing the next line
        # (as the transfer benchmark does) must not wait on a full block.
        host = subprocess.Popen([DEVHOST, "--data-dir", self.data, "--batch"], stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        try:
            for key, value in (("a", "1"), ("b", "2")):
                host.stdin.write(json.dumps({"cmd": "set_setting", "args": {"key": key, "value": value}}) + "\n")
                host.stdin.flush()
                ready = select.select([host.stdout], [], [], 20)[0]
                self.assertTrue(ready, "no answer while the input stays open")
                self.assertEqual(json.loads(host.stdout.readline()), {"ok": None})
        finally:
            host.stdin.close()
            host.wait(20)


class FileSizeLimit(unittest.TestCase):
    """A write past the file-size limit fails with the system's words and
    loses nothing; the dev host answers on."""

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.data = os.path.join(self.tmp.name, "data")

    def tearDown(self):
        self.tmp.cleanup()

    def assertRanToTheEnd(self, done, answers, requests):
        self.assertEqual(done.returncode, 0, "ended by signal %d" % -done.returncode if done.returncode < 0
                         else done.stderr)
        self.assertEqual(len(answers), len(requests))

    def stored_task_texts(self):
        with sqlite3.connect(os.path.join(self.data, "vuro.db")) as db:
            self.assertEqual(db.execute("PRAGMA integrity_check").fetchall(), [("ok",)])
            return sorted(text for (text,) in db.execute("SELECT text FROM tasks"))

    def test_the_database_that_cannot_grow_keeps_every_earlier_row(self):
        # As `ulimit -f 200`: more tasks than 200 KiB hold, then a read.
        adds = [{"cmd": "add_task", "args": {"text": "tarea %d %s" % (i, "x" * 300)}} for i in range(800)]
        requests = adds + [{"cmd": "get_setting", "args": {"key": "k"}}]
        done, answers = batch(self.data, requests, file_size_limit=200 * 1024)
        self.assertRanToTheEnd(done, answers, requests)
        added = [a["ok"]["text"] for a in answers[:len(adds)] if "ok" in a]
        failed = [a for a in answers[:len(adds)] if "ok" not in a]
        self.assertTrue(added and failed, "the limit was never reached")
        self.assertEqual(failed, [{"err": "File too large"}] * len(failed))
        self.assertEqual(answers[-1], {"ok": None})
        self.assertEqual(self.stored_task_texts(), sorted(added))

        # Without the limit the same data takes new rows.
        done, answers = batch(self.data, [{"cmd": "add_task", "args": {"text": "después"}}])
        self.assertEqual(answers, [{"ok": answers[0]["ok"]}], done.stderr)
        self.assertEqual(self.stored_task_texts(), sorted(added + ["después"]))

    def test_a_sync_file_past_the_limit_leaves_the_one_before_and_no_temporary(self):
        folder = os.path.join(self.tmp.name, "compartida")
        sync = {"cmd": "sincronizar_carpeta", "args": {"carpeta": folder, "password": "", "automatico": False}}
        _, answers = batch(self.data, [{"cmd": "add_task", "args": {"text": "primera"}}, sync])
        self.assertIn("ok", answers[-1])
        [own] = os.listdir(folder)
        with open(os.path.join(folder, own), "rb") as f:
            before = f.read()
        # Many small rows: the sync file outgrows the database by far.
        batch(self.data, [{"cmd": "add_task", "args": {"text": "tarea %d" % i}} for i in range(1500)])
        limit = os.path.getsize(os.path.join(self.data, "vuro.db")) + 64 * 1024

        requests = [sync, {"cmd": "get_setting", "args": {"key": "k"}}]
        done, answers = batch(self.data, requests, file_size_limit=limit)
        self.assertRanToTheEnd(done, answers, requests)
        self.assertEqual(answers, [
            {"err": "No se pudo escribir el archivo de sincronización en la carpeta: File too large"}, {"ok": None}])
        self.assertEqual(os.listdir(folder), [own])
        with open(os.path.join(folder, own), "rb") as f:
            self.assertEqual(f.read(), before)

        # The limit was below the new file's size; without it, the sync goes through.
        _, answers = batch(self.data, [sync])
        self.assertIn("ok", answers[0])
        self.assertGreater(os.path.getsize(os.path.join(folder, own)), limit)


class AnswersThatCannotBeWritten(unittest.TestCase):
    """An answer that cannot be written ends the run with a status and a line
    that say so; what the commands before it did stays done."""

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.data = os.path.join(self.tmp.name, "data")

    def tearDown(self):
        self.tmp.cleanup()

    def run_into(self, out, requests, file_size_limit=None):
        lines = "".join(json.dumps(r) + "\n" for r in requests)
        limit = None
        if file_size_limit is not None:
            def limit():
                resource.setrlimit(resource.RLIMIT_FSIZE, (file_size_limit, resource.RLIM_INFINITY))
        return subprocess.run([DEVHOST, "--data-dir", self.data, "--batch"], input=lines.encode(), stdout=out,
                              stderr=subprocess.PIPE, timeout=30, preexec_fn=limit, restore_signals=True)

    def task_texts(self):
        _, answers = batch(self.data, [{"cmd": "list_tasks"}])
        return [t["text"] for t in answers[0]["ok"]]

    def test_a_full_device_or_a_file_size_limit_fails_the_run(self):
        batch(self.data, [])  # the data folder and its database, made without a limit
        adds = [{"cmd": "add_task", "args": {"text": "tarea %d %s" % (i, "x" * 200)}} for i in range(3)]
        reads = [{"cmd": "list_tasks"} for _ in range(200)]
        answers = os.path.join(self.tmp.name, "answers")
        # Room for the adds' answers and a few reads', far from all of them.
        limit = os.path.getsize(os.path.join(self.data, "vuro.db")) + 64 * 1024
        for name, open_out, requests, file_size_limit, reason in (
                ("/dev/full", lambda: open("/dev/full", "wb"), adds, None, "No space left on device"),
                ("past the limit", lambda: open(answers, "wb"), adds + reads, limit, "File too large")):
            with self.subTest(name):
                with open_out() as out:
                    done = self.run_into(out, requests, file_size_limit)
                stderr = done.stderr.decode()
                self.assertGreater(done.returncode, 0, "ended by signal %d" % -done.returncode
                                   if done.returncode < 0 else "exit 0, stderr %r" % stderr)
                self.assertEqual(stderr.splitlines(), ["nuvel-devhost: an answer could not be written: " + reason])
        # On the full device the first answer failed and the run ended there;
        # past the limit, every add was answered before the reads ran out of room.
        texts = [a["args"]["text"] for a in adds]
        self.assertEqual(sorted(self.task_texts()), sorted(texts[:1] + texts))
        with open(answers) as f:
            written = f.read().splitlines()
        self.assertEqual([json.loads(l)["ok"]["text"] for l in written[:len(adds)]], texts)
        self.assertLess(len(written), len(adds + reads))


class StartUp(unittest.TestCase):
    def test_failures_exit_101_with_their_text(self):
        with tempfile.TemporaryDirectory() as tmp:
            as_file = os.path.join(tmp, "file")
            open(as_file, "w").write("x")
            done, _ = batch(as_file, [])
            self.assertEqual(done.returncode, 101)
            self.assertTrue(done.stderr.startswith("no se pudo crear la carpeta de datos: "), done.stderr)

            not_db = os.path.join(tmp, "notdb")
            os.makedirs(not_db)
            open(os.path.join(not_db, "vuro.db"), "w").write("x" * 4096)
            done, _ = batch(not_db, [])
            self.assertEqual(done.returncode, 101)
            self.assertEqual(done.stderr.strip(), "no se pudo inicializar el esquema: file is not a database")

    def test_arguments_off_the_form_exit_2_before_serving(self):
        with tempfile.TemporaryDirectory() as tmp:
            for args in (["--port", "12x"], ["--port", "abc"], ["--port", ""], ["--port", "-1"],
                         ["--port", "65536"], ["--port", " 80"], ["--batch", "--port", "0"], [], ["--port"]):
                done = subprocess.run([DEVHOST, "--data-dir", tmp, *args], stdin=subprocess.DEVNULL,
                                      capture_output=True, text=True, timeout=20)
                self.assertEqual(done.returncode, 2, args)
                self.assertTrue(done.stderr.startswith("usage: nuvel-devhost"), (args, done.stderr))


class Http(unittest.TestCase):
    def test_invoke_over_loopback(self):
        with tempfile.TemporaryDirectory() as tmp:
            with socket.socket() as s:
                s.bind(("127.0.0.1", 0))
                port = s.getsockname()[1]
            host = subprocess.Popen([DEVHOST, "--data-dir", tmp, "--port", str(port)],
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            try:
                self.assertIn(b"listening", host.stdout.readline())

                def invoke(name, body):
                    req = urllib.request.Request(f"http://127.0.0.1:{port}/__invoke/{name}",
                                                 data=json.dumps(body).encode(), method="POST")
                    with urllib.request.urlopen(req, timeout=10) as r:
                        return json.loads(r.read())

                self.assertEqual(invoke("set_setting", {"key": "a", "value": "ü"}), {"ok": None})
                self.assertEqual(invoke("get_setting", {"key": "a"}), {"ok": "ü"})
                self.assertEqual(invoke("nope", {}), {"err": "command nope not found"})
                self.assertIn("`key`", invoke("get_setting", {})["err"])
            finally:
                host.terminate()
                host.wait(timeout=10)


if __name__ == "__main__":
    unittest.main(verbosity=1)
