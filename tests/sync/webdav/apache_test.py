"""The WebDAV commands through nuvel-devhost against a real Apache WebDAV
server on 127.0.0.1, with the passwords in a real Secret Service.

Usage: apache_test.py NUVEL_DEVHOST
"""
import json
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from apache_dav import ApacheDav, free_port  # noqa: E402
from keyring_session import KeyringSession  # noqa: E402

DEVHOST = sys.argv.pop(1) if len(sys.argv) > 1 else "build/src/devhost/nuvel-devhost"
USER = "ana"
# Recognisable, so a search of every file and stream can tell whether it leaked.
WEBDAV_PASSWORD = "Clave-WebDAV-7f3a9c"
BACKUP_PASSWORD = "Respaldo-Secreto-51e2"


class WebdavThroughApache(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.keyring = KeyringSession().__enter__()
        cls.env = {k: v for k, v in cls.keyring.env.items() if "proxy" not in k.lower()}
        try:
            cls.apache = ApacheDav(USER, WEBDAV_PASSWORD).__enter__()
        except BaseException:
            cls.keyring.__exit__(None, None, None)
            raise
        cls.stderr = []

    @classmethod
    def tearDownClass(cls):
        cls.apache.__exit__(None, None, None)
        cls.keyring.__exit__(None, None, None)

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.tmp.cleanup()

    def data_dir(self, name="device"):
        return os.path.join(self.tmp.name, name)

    # The time-out only ends a run that hangs: a sanitizer build on a busy
    # machine reads 66 MiB of downloads in far more than a second.
    def devhost(self, data_dir, *lines):
        text = "".join(json.dumps({"cmd": c, "args": a}) + "\n" for c, a in lines)
        done = subprocess.run([DEVHOST, "--data-dir", data_dir, "--batch"], input=text, env=self.env,
                              capture_output=True, text=True, timeout=240)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.stderr.append(done.stderr)
        return [json.loads(line) for line in done.stdout.splitlines()]

    def configure(self, url, password=WEBDAV_PASSWORD, huella=None):
        lines = [("guardar_config_webdav", {"url": url, "usuario": " %s " % USER, "password": password})]
        if huella is not None:
            lines.append(("set_setting", {"key": "sync_webdav_huella", "value": huella}))
        return lines

    def probe(self, url, password=WEBDAV_PASSWORD, huella=None):
        answers = self.devhost(self.data_dir(), *self.configure(url, password, huella), ("probar_webdav", {}))
        self.assertTrue(all("ok" in a for a in answers[:-1]), answers)
        return answers[-1]

    def test_connection_test_reports_each_failure_by_its_code(self):
        pin = self.apache.huella
        wrong_pin = ("00" if pin[:2] != "00" else "11") + pin[2:]
        dav = self.apache.base + "/dav/"
        self.assertEqual(self.devhost(self.data_dir(), ("probar_webdav", {})), [{"err": "WEBDAV_SIN_CREDENCIALES"}])
        cases = [
            (dict(url=dav + "nueva", huella=pin), {"ok": None}),
            (dict(url=dav + "nueva/", huella=pin.lower().replace(":", "")), {"ok": None}),
            (dict(url=dav + "falta/sub/", huella=pin), {"err": "WEBDAV_RUTA_PADRE"}),
            (dict(url=dav, password="otra", huella=pin), {"err": "WEBDAV_CREDENCIALES"}),
            (dict(url=self.apache.base + "/moved", huella=pin), {"err": "WEBDAV_REDIRECCION"}),
            (dict(url=self.apache.base + "/full/", huella=pin), {"err": "WEBDAV_SIN_ESPACIO"}),
            (dict(url=dav), {"err": "WEBDAV_RED"}),  # saved by hand: no pin, and no public root vouches
            (dict(url=dav, huella=wrong_pin), {"err": "WEBDAV_RED"}),
            (dict(url=dav, huella="sha256 Fingerprint=" + pin), {"err": "WEBDAV_HUELLA_INVALIDA"}),
            (dict(url="https://127.0.0.1:%d/" % free_port(), huella=pin), {"err": "WEBDAV_RED"}),
        ]
        for args, expected in cases:
            with self.subTest(**args):
                self.assertEqual(self.probe(**args), expected)
        self.assertTrue(os.path.isdir(self.apache.folder("nueva")))
        self.assertFalse(os.path.exists(self.apache.folder("falta")))
        seen = self.apache.requests()
        moved = seen.index(("PROPFIND", "/moved/", "301"))
        self.assertEqual(seen[moved + 1], ("PROPFIND", "/full/", "507"), "the redirect was not followed")

    def device(self, name, folder, backup_password=BACKUP_PASSWORD):
        """A data folder configured for FOLDER on the server, pinned, with a
        backup password. The keyring is the user's, shared by every data
        folder: a device is set up right before it syncs."""
        data = self.data_dir(name)
        lines = self.configure(self.apache.base + "/dav/" + folder, huella=self.apache.huella)
        if backup_password is None:
            lines.append(("borrar_password_backup", {}))
        else:
            lines.append(("guardar_password_backup", {"password": backup_password}))
        self.assertTrue(all("ok" in a for a in self.devhost(data, *lines)))
        return data

    def sync(self, data, *before, automatico=False):
        return self.devhost(data, *before, ("sincronizar_webdav", {"automatico": automatico}))[-1]

    def tasks(self, data):
        return sorted(t["text"] for t in self.devhost(data, ("list_tasks", {}))[0]["ok"])

    def test_devices_converge_through_the_server(self):
        a, b, c = (self.device(name, "nuvel/") for name in "abc")
        empty = {"modo": "fusionar", "tareas": 0, "eventos": 0, "horarios": 0, "notas": 0, "ajustes": 0, "sesiones": 0,
                 "borradas": 0, "total": 0, "reloj_sospechoso": False, "omitidos_reloj": 0, "ilegibles": 0,
                 "filas_invalidas": 0}
        # The folder does not exist yet: the first upload creates it.
        self.assertEqual(self.sync(a, ("add_task", {"text": "Tarea de A"})), {"ok": empty})
        self.assertTrue(os.path.isdir(self.apache.folder("nuvel")))
        merged = self.sync(b, ("add_task", {"text": "Tarea de B"}))["ok"]
        self.assertEqual((merged["tareas"], merged["borradas"]), (1, 0))
        self.assertIn("ok", self.sync(c, ("add_task", {"text": "Tarea de C"})))
        for device in (a, b):
            self.assertIn("ok", self.sync(device))
        everything = ["Tarea de A", "Tarea de B", "Tarea de C"]
        for device in (a, b, c):
            self.assertEqual(self.tasks(device), everything)

        # A deletion travels too.
        task_b = next(t["id"] for t in self.devhost(a, ("list_tasks", {}))[0]["ok"] if t["text"] == "Tarea de B")
        self.assertIn("ok", self.sync(a, ("delete_task", {"id": task_b})))
        self.assertEqual(self.sync(c)["ok"]["borradas"], 1)
        self.assertEqual(self.tasks(c), ["Tarea de A", "Tarea de C"])

        files = sorted(os.listdir(self.apache.folder("nuvel")))
        self.assertEqual(len(files), 3)
        for name in files:
            with open(self.apache.folder("nuvel", name)) as f:
                self.assertTrue(json.load(f)["encrypted"], name)

    def test_failures_and_files_that_are_left_out(self):
        self.assertEqual(self.sync(self.device("nopw", "sinclave/", backup_password=None)),
                         {"err": "SE_REQUIERE_CONTRASEÑA"})
        self.assertFalse(any("/sinclave/" in path for _, path, _ in self.apache.requests()), "nothing was sent")
        self.assertEqual(self.sync(self.device("noparent", "falta/sub/")), {"err": "WEBDAV_RUTA_PADRE"})
        full = self.device("full", "x/")
        self.devhost(full, *self.configure(self.apache.base + "/full/", huella=self.apache.huella))
        self.assertEqual(self.sync(full), {"err": "WEBDAV_SIN_ESPACIO"})
        wrong = self.device("wrong", "x/")
        self.devhost(wrong, *self.configure(self.apache.base + "/dav/x/", password="otra", huella=self.apache.huella))
        self.assertEqual(self.sync(wrong), {"err": "WEBDAV_CREDENCIALES"})
        self.devhost(wrong, *self.configure(self.apache.base + "/dav/x/"))

        # Beside one good file, every file left out is counted: a plain export
        # laid there by hand (left out on purpose, since every device seals
        # its file), one answered 500, one past 32 MiB, one sealed with
        # another password, an empty, a cut and a non-JSON one, and a folder
        # of a sync file's name.
        good = self.device("good", "mixto/")
        self.assertIn("ok", self.sync(good, ("add_task", {"text": "Sellada"})))
        other_password = self.device("other", "otro/", backup_password="otra contraseña")
        self.assertIn("ok", self.sync(other_password, ("add_task", {"text": "Con otra clave"})))
        plain = self.devhost(self.data_dir("plain"), ("add_task", {"text": "Sin sellar"}), ("export_data", {}))
        mixto = self.apache.folder("mixto")
        [sealed] = os.listdir(mixto)
        with open(os.path.join(mixto, sealed)) as f:
            sealed_text = f.read()
        extra = {"nuvel-sync-plano.nuvel_bk": plain[-1]["ok"], "nuvel-sync-roto.nuvel_bk": "{}",
                 "nuvel-sync-enorme.nuvel_bk": " " * (32 * 1024 * 1024 + 1), "nuvel-sync-vacio.nuvel_bk": "",
                 "nuvel-sync-cortado.nuvel_bk": sealed_text[:len(sealed_text) // 2],
                 "nuvel-sync-texto.nuvel_bk": "esto no es un respaldo"}
        with open(self.apache.folder("otro", os.listdir(self.apache.folder("otro"))[0])) as f:
            extra["nuvel-sync-otraclave.nuvel_bk"] = f.read()
        for name, text in extra.items():
            with open(os.path.join(mixto, name), "w") as f:
                f.write(text)
        os.makedirs(os.path.join(mixto, "nuvel-sync-carpeta.nuvel_bk"))
        reader = self.device("reader", "mixto/")
        merged = self.sync(reader)["ok"]
        self.assertEqual((merged["tareas"], merged["ilegibles"]), (1, 8))
        self.assertEqual(self.tasks(reader), ["Sellada"])

        # Alone, a file sealed with another password says so.
        alone = self.device("alone", "otro/")
        self.assertEqual(self.sync(alone), {"err": "CONTRASEÑA_INCORRECTA"})

        # One run fetches at most 256 files: the first in ascending order.
        os.makedirs(self.apache.folder("muchos"))
        os.chmod(self.apache.folder("muchos"), 0o777)  # Apache's workers upload into it
        for i in range(300):
            with open(self.apache.folder("muchos", "nuvel-sync-%03d.nuvel_bk" % i), "w") as f:
                f.write("x")
        self.assertIn("ok", self.sync(self.device("many", "muchos/")))
        fetched = [path for method, path, _ in self.apache.requests() if method == "GET" and "/muchos/" in path]
        # Sorted: Apache's threads may log two quick requests out of turn.
        self.assertEqual(sorted(fetched), ["/dav/muchos/nuvel-sync-%03d.nuvel_bk" % i for i in range(256)])

    def test_a_run_downloads_within_its_byte_budget(self):
        # Two files of 17 and 16 MiB that no device wrote sort before a real
        # one. A run begins a download only while its budget of 64 MiB can
        # still hold a whole sync file (32 MiB): the first run stops after
        # the two and leaves the real one, and the next run begins there.
        peer = self.device("peer", "grandes/")
        self.assertIn("ok", self.sync(peer, ("add_task", {"text": "del par"})))
        [written] = os.listdir(self.apache.folder("grandes"))
        os.rename(self.apache.folder("grandes", written), self.apache.folder("grandes", "nuvel-sync-zz.nuvel_bk"))
        for name, mib in (("a1", 17), ("a2", 16)):
            with open(self.apache.folder("grandes", "nuvel-sync-%s.nuvel_bk" % name), "w") as f:
                f.write(" " * (mib * 1024 * 1024))
        before = len(self.apache.requests())
        reader = self.device("reader", "grandes/")
        first, after_first, second, after_second = self.devhost(
            reader, ("sincronizar_webdav", {"automatico": False}), ("list_tasks", {}),
            ("sincronizar_webdav", {"automatico": False}), ("list_tasks", {}))
        self.assertEqual(first["ok"]["tareas"], 0)
        self.assertEqual(after_first["ok"], [])
        self.assertEqual(second["ok"]["tareas"], 1)
        self.assertEqual([t["text"] for t in after_second["ok"]], ["del par"])
        fetched = [path.rsplit("/", 1)[1] for method, path, _ in self.apache.requests()[before:] if method == "GET"]
        self.assertEqual(sorted(fetched), ["nuvel-sync-%s.nuvel_bk" % name for name in ("a1", "a1", "a2", "a2", "zz")])

    def test_passwords_live_only_in_the_secret_service(self):
        peer = self.device("peer", "secretos/")
        self.assertIn("ok", self.sync(peer, ("add_task", {"text": "del otro"})))
        data = self.device("secrets", "secretos/")
        answers = self.devhost(data, ("probar_webdav", {}), ("leer_config_webdav", {}), ("export_data", {}),
                               ("export_data", {"password": BACKUP_PASSWORD}),
                               ("sincronizar_webdav", {"automatico": True}))
        self.assertEqual(answers[0], {"ok": None})
        self.assertEqual(answers[1]["ok"]["tiene_password"], True)
        self.assertEqual(answers[4]["ok"]["tareas"], 1)
        backups = os.listdir(os.path.join(data, "respaldos"))
        self.assertTrue(any("pre-fusion" in name for name in backups), backups)
        exports = [answers[2]["ok"], answers[3]["ok"]]
        self.assertIn('"encrypted": true', exports[1])
        # Another process reads them back: they are kept by the Secret Service.
        self.assertEqual(self.devhost(data, ("leer_password_backup", {})), [{"ok": BACKUP_PASSWORD}])

        for secret in (WEBDAV_PASSWORD, BACKUP_PASSWORD):
            with self.subTest(secret=secret):
                needle = secret.encode()
                for folder in (self.tmp.name, self.apache.folder()):
                    for where, _, files in os.walk(folder):
                        for name in files:
                            with open(os.path.join(where, name), "rb") as f:
                                self.assertNotIn(needle, f.read(), os.path.join(where, name))
                for text in exports + self.stderr + [self.apache.log("error.log"), self.apache.log("access.log")]:
                    self.assertNotIn(secret, text)


if __name__ == "__main__":
    unittest.main(verbosity=2)
