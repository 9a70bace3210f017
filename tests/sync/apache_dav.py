"""A throwaway WebDAV server nobody here wrote: Debian's Apache with mod_dav
and mod_dav_fs over TLS on 127.0.0.1, Basic login, a self-signed certificate,
everything in one temporary folder. Started and stopped by the tests; never
the system's Apache service.

Paths: /dav/ (the folder, Basic login), /moved (a 301 to /dav/), /full/ (every
request answered 507), and any sync file named nuvel-sync-roto.nuvel_bk,
answered 500.
"""
import os
import pwd
import shutil
import socket
import ssl
import subprocess
import tempfile
import time

MODULES = "/usr/lib/apache2/modules"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class ApacheDav:
    def __init__(self, user, password):
        self.root = tempfile.mkdtemp(prefix="nuvel-apache-")
        self.user, self.password = user, password
        self.port = free_port()
        self.process = None

    @property
    def base(self):
        return "https://127.0.0.1:%d" % self.port

    def folder(self, *parts):
        return os.path.join(self.root, "dav", *parts)

    def __enter__(self):
        try:
            self._prepare()
            self._start()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        if self.process and self.process.poll() is None:
            self.process.terminate()  # the parent stops its children
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        shutil.rmtree(self.root, ignore_errors=True)

    def _prepare(self):
        root = self.root
        os.chmod(root, 0o755)
        for sub in ("dav", "www", "lock"):
            os.makedirs(os.path.join(root, sub))
        subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                        "-nodes", "-days", "2", "-subj", "/CN=localhost", "-addext", "subjectAltName=DNS:localhost",
                        "-keyout", os.path.join(root, "key.pem"), "-out", os.path.join(root, "cert.pem")],
                       check=True, capture_output=True, timeout=30)
        fingerprint = subprocess.run(["openssl", "x509", "-in", os.path.join(root, "cert.pem"), "-noout",
                                      "-fingerprint", "-sha256"], check=True, capture_output=True, text=True,
                                     timeout=30).stdout.strip()
        self.huella = fingerprint.split("=", 1)[1]  # past the label "sha256 Fingerprint="
        subprocess.run(["htpasswd", "-cbB", os.path.join(root, "htpasswd"), self.user, self.password],
                       check=True, capture_output=True, timeout=30)
        run_as = ""
        if os.geteuid() == 0:
            # Apache will not serve as root; its workers own what they write.
            nobody = pwd.getpwnam("nobody")
            for sub in ("dav", "lock"):
                os.chown(os.path.join(root, sub), nobody.pw_uid, nobody.pw_gid)
            run_as = "User nobody\nGroup #%d\n" % nobody.pw_gid
        modules = "".join("LoadModule %s_module %s/mod_%s.so\n" % (m, MODULES, m) for m in (
            "mpm_event", "authz_core", "authn_core", "authn_file", "auth_basic", "authz_user", "dav", "dav_fs",
            "ssl", "alias"))
        conf = f"""{modules}{run_as}
ServerName localhost
ServerRoot {root}
Listen 127.0.0.1:{self.port} https
PidFile {root}/httpd.pid
DefaultRuntimeDir {root}
Mutex file:{root}/lock default
ErrorLog {root}/error.log
LogLevel warn
LogFormat "%m %U %>s" brief
CustomLog {root}/access.log brief
StartServers 1
ServerLimit 1
ThreadsPerChild 16
MaxRequestWorkers 16
DocumentRoot {root}/www
DavLockDB {root}/lock/davlock
SSLEngine on
SSLCertificateFile {root}/cert.pem
SSLCertificateKeyFile {root}/key.pem
SSLSessionCache none
Alias /dav {root}/dav
<Directory {root}/dav>
  Dav On
  AuthType Basic
  AuthName "Nuvel test"
  AuthBasicProvider file
  AuthUserFile {root}/htpasswd
  Require valid-user
</Directory>
Redirect 301 /moved {self.base}/dav/
Redirect 507 /full
RedirectMatch 500 /nuvel-sync-roto\.nuvel_bk$
"""
        self.conf = os.path.join(root, "httpd.conf")
        with open(self.conf, "w") as f:
            f.write(conf)

    def _start(self):
        env = {"PATH": os.environ.get("PATH", "/usr/sbin:/usr/bin"), "LANG": "C"}
        with open(os.path.join(self.root, "stderr.log"), "w") as stderr:
            self.process = subprocess.Popen(["/usr/sbin/apache2", "-f", self.conf, "-DFOREGROUND"], env=env,
                                            stdout=subprocess.DEVNULL, stderr=stderr)
        context = ssl.create_default_context()
        context.check_hostname = False
        context.verify_mode = ssl.CERT_NONE
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                break
            try:
                with socket.create_connection(("127.0.0.1", self.port), timeout=1) as raw:
                    with context.wrap_socket(raw):
                        return
            except OSError:
                time.sleep(0.1)
        raise RuntimeError("Apache did not start: " + self.log("stderr.log") + self.log("error.log"))

    def log(self, name):
        try:
            with open(os.path.join(self.root, name), errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def requests(self):
        """(method, path, status) of every request answered so far."""
        return [tuple(line.split(" ")) for line in self.log("access.log").splitlines()]


if __name__ == "__main__":
    # apache_dav.py USER PASSWORD COMMAND [ARG...]: runs COMMAND while the
    # server is up, with its address in NUVEL_DAV_BASE, its certificate's
    # fingerprint in NUVEL_DAV_HUELLA and the login in NUVEL_DAV_USER and
    # NUVEL_DAV_PASSWORD, and answers its exit status. A stop from outside
    # still stops the server.
    import signal
    import sys

    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    user, password, command = sys.argv[1], sys.argv[2], sys.argv[3:]
    with ApacheDav(user, password) as dav:
        env = dict(os.environ, NUVEL_DAV_BASE=dav.base, NUVEL_DAV_HUELLA=dav.huella, NUVEL_DAV_USER=user,
                   NUVEL_DAV_PASSWORD=password)
        sys.exit(subprocess.run(command, env=env).returncode)
