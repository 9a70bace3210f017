"""The WebDAV commands through nuvel-devhost against a real Apache WebDAV
server on 127.0.0.1, with the passwords in a real Secret Service.

Usage: webdav_apache_test.py NUVEL_DEVHOST
"""
import json
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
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

    def devhost(self, data_dir, *lines):
        text = "".join(json.dumps({"cmd": c, "args": a}) + "\n" for c, a in lines)
        done = subprocess.run([DEVHOST, "--data-dir", data_dir, "--batch"], input=text, env=self.env,
                              capture_output=True, text=True, timeout=40)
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

    def test_passwords_live_only_in_the_secret_service(self):
        data = self.data_dir()
        answers = self.devhost(data, *self.configure(self.apache.base + "/dav/", huella=self.apache.huella),
                               ("guardar_password_backup", {"password": BACKUP_PASSWORD}),
                               ("probar_webdav", {}), ("leer_config_webdav", {}), ("export_data", {}),
                               ("export_data", {"password": BACKUP_PASSWORD}))
        self.assertEqual(answers[:4], [{"ok": None}] * 4)
        self.assertEqual(answers[4]["ok"]["tiene_password"], True)
        exports = [answers[5]["ok"], answers[6]["ok"]]
        self.assertIn('"encrypted": true', exports[1])
        # Another process reads them back: they are kept by the Secret Service.
        self.assertEqual(self.devhost(data, ("leer_password_backup", {})), [{"ok": BACKUP_PASSWORD}])

        for secret in (WEBDAV_PASSWORD, BACKUP_PASSWORD):
            with self.subTest(secret=secret):
                needle = secret.encode()
                for folder in (data, self.apache.folder()):
                    for where, _, files in os.walk(folder):
                        for name in files:
                            with open(os.path.join(where, name), "rb") as f:
                                self.assertNotIn(needle, f.read(), os.path.join(where, name))
                for text in exports + self.stderr + [self.apache.log("error.log"), self.apache.log("access.log")]:
                    self.assertNotIn(secret, text)


if __name__ == "__main__":
    unittest.main(verbosity=2)
