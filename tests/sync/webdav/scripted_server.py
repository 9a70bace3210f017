"""An HTTPS server of the tests' own, for the answers a real WebDAV server
will not give: statuses on demand, bodies of any size, lies about their
length, bytes that are no text, a byte a second, a port that never speaks
TLS, and a CONNECT proxy.

Started by the client tests; prints one JSON line (ports, the certificate's
fingerprint, the roots that issued it) and serves until its standard input
closes. Paths choose the behaviour:
  /echo/...          200, the request (method, headers, body) as JSON
  /status/N/...      status N (a Location for 3xx); MKCOL as well
  /size/N            200 with N bytes of "a", announced
  /chunked/N         200 with N bytes of "a", chunked, no length
  /short/N           announces N bytes, sends N-1 and closes
  /bytes/HEX         200 with these bytes
  /slow              200, then one byte a second
  /count/PATH        how many requests PATH has had
  /proxied           where the proxy's tunnels went, as JSON
"""
import base64
import hashlib
import http.server
import json
import os
import socket
import socketserver
import ssl
import sys
import threading
import time

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data")
counts = {}
counts_lock = threading.Lock()
proxied = []


def certificates(kind):
    """'expired': self-signed for otherhost.example, valid only in 2020.
    'issued': for localhost, valid to 9999, issued by data/roots.pem. Made
    once with python3-cryptography (ECDSA P-256); test keys only."""
    cert, key = os.path.join(DATA, kind + "-cert.pem"), os.path.join(DATA, kind + "-key.pem")
    with open(cert) as f:
        digest = hashlib.sha256(ssl.PEM_cert_to_DER_cert(f.read())).hexdigest().upper()
    huella = ":".join(digest[i:i + 2] for i in range(0, 64, 2))
    return cert, key, huella, os.path.join(DATA, "roots.pem") if kind == "issued" else None


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body=b"", headers=()):
        self.send_response(status)
        for k, v in headers:
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        path = self.path
        with counts_lock:
            counts[path] = counts.get(path, 0) + 1
        parts = path.strip("/").split("/")
        kind = parts[0]
        if kind == "echo":
            seen = {"method": self.command, "path": path, "headers": {k.lower(): v for k, v in self.headers.items()},
                    "body": body.decode("utf-8", "replace")}
            auth = self.headers.get("Authorization", "")
            if auth.startswith("Basic "):
                seen["basic"] = base64.b64decode(auth[6:], validate=True).decode("utf-8")
            self.answer(200, json.dumps(seen).encode())
        elif kind == "status":
            status = int(parts[1])
            headers = [("Location", "https://127.0.0.1:%d/echo/followed" % self.server.server_address[1])] \
                if 300 <= status < 400 else []
            self.answer(status, b"<p>status page</p>", headers)
        elif kind == "size":
            self.answer(200, b"a" * int(parts[1]))
        elif kind == "chunked":
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            left = int(parts[1])
            while left:
                n = min(left, 65536)
                self.wfile.write(b"%x\r\n" % n + b"a" * n + b"\r\n")
                left -= n
            self.wfile.write(b"0\r\n\r\n")
        elif kind == "short":
            n = int(parts[1])
            self.send_response(200)
            self.send_header("Content-Length", str(n))
            self.end_headers()
            self.wfile.write(b"a" * (n - 1))
            self.close_connection = True
        elif kind == "bytes":
            self.answer(207, bytes.fromhex(parts[1]))
        elif kind == "slow":
            self.send_response(200)
            self.send_header("Content-Length", "100")
            self.end_headers()
            for _ in range(100):
                self.wfile.write(b"a")
                self.wfile.flush()
                time.sleep(1)
        elif kind == "proxied":
            self.answer(200, json.dumps(proxied).encode())
        elif kind == "count":
            target = path[len("/count"):]
            with counts_lock:
                self.answer(200, str(counts.get(target, 0)).encode())
        else:
            self.answer(404)

    do_GET = do_PUT = do_PROPFIND = do_MKCOL = handle_any


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True

    def __init__(self, context):
        super().__init__(("127.0.0.1", 0), Handler)
        self.context = context

    def get_request(self):
        sock, address = self.socket.accept()
        sock.settimeout(30)
        return self.context.wrap_socket(sock, server_side=True, do_handshake_on_connect=False), address

    def handle_error(self, request, client_address):
        pass  # a client that gave up is no news here


def silent_listener():
    """Accepts connections and never says a word."""
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    held = []

    def run():
        while True:
            held.append(listener.accept()[0])
    threading.Thread(target=run, daemon=True).start()
    return listener.getsockname()[1]


def pipe(a, b):
    try:
        while True:
            data = a.recv(65536)
            if not data:
                break
            b.sendall(data)
    except OSError:
        pass
    finally:
        for s in (a, b):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass


def connect_proxy():
    """A plain CONNECT proxy that remembers where each tunnel went."""
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)

    def serve(client):
        request = b""
        while b"\r\n\r\n" not in request:
            chunk = client.recv(4096)
            if not chunk:
                return
            request += chunk
        target = request.split(b" ")[1].decode()
        proxied.append(target)
        host, port = target.rsplit(":", 1)
        upstream = socket.create_connection(("127.0.0.1" if host == "localhost" else host, int(port)))
        client.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
        threading.Thread(target=pipe, args=(upstream, client), daemon=True).start()
        pipe(client, upstream)

    def run():
        while True:
            client, _ = listener.accept()
            threading.Thread(target=serve, args=(client,), daemon=True).start()
    threading.Thread(target=run, daemon=True).start()
    return listener.getsockname()[1]


def main():
    kind = sys.argv[1] if len(sys.argv) > 1 else "expired"
    cert, key, huella, roots = certificates(kind)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server = Server(context)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print(json.dumps({"port": server.server_address[1], "silent_port": silent_listener(),
                      "proxy_port": connect_proxy(), "huella": huella, "roots": roots}), flush=True)
    # Ends with its parent: standard input closes when the test process goes.
    sys.stdin.read()


if __name__ == "__main__":
    main()
