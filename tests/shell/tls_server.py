#!/usr/bin/env python3
"""An https server on 127.0.0.1 for the update check's tests.

usage: tls_server.py <work folder> <trusted|self-signed|wrong-name>

Makes a test certificate authority (<work folder>/ca.pem) and a server
certificate with openssl:
  trusted      issued by the test authority for 127.0.0.1
  self-signed  for 127.0.0.1, issued by nobody
  wrong-name   issued by the test authority for other.example
then serves <work folder>/www and writes its port to <work folder>/port.
"""
import functools
import http.server
import os
import ssl
import subprocess
import sys

work, mode = sys.argv[1], sys.argv[2]
NEW_KEY = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2"]


def openssl(*args):
    subprocess.run(["openssl", *args], cwd=work, check=True, capture_output=True)


openssl("req", "-x509", *NEW_KEY, "-keyout", "ca.key", "-out", "ca.pem", "-subj", "/CN=Vorn test authority")
name = "DNS:other.example" if mode == "wrong-name" else "IP:127.0.0.1"
if mode == "self-signed":
    openssl("req", "-x509", *NEW_KEY, "-keyout", "server.key", "-out", "server.pem", "-subj", "/CN=127.0.0.1",
            "-addext", "subjectAltName=" + name)
else:
    openssl("req", *NEW_KEY, "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=server")
    with open(os.path.join(work, "server.ext"), "w") as ext:
        ext.write("subjectAltName=" + name + "\n")
    openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
            "-days", "2", "-extfile", "server.ext", "-out", "server.pem")


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class Server(http.server.HTTPServer):
    def handle_error(self, request, address):
        pass  # a client that refuses the certificate is what some tests expect


server = Server(("127.0.0.1", 0), functools.partial(Quiet, directory=os.path.join(work, "www")))
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(os.path.join(work, "server.pem"), os.path.join(work, "server.key"))
server.socket = context.wrap_socket(server.socket, server_side=True)
with open(os.path.join(work, "port.new"), "w") as port:
    port.write(str(server.server_address[1]))
os.rename(os.path.join(work, "port.new"), os.path.join(work, "port"))
server.serve_forever()
