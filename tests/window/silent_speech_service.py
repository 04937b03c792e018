#!/usr/bin/env python3
"""A speech service that answers speech-dispatcher's opening and then falls silent at the first
text it is asked to say, as a service whose sound output failed does.

    silent_speech_service.py SOCKET LOG
"""
import os
import socket
import sys

path = sys.argv[1]
log = open(sys.argv[2], "a")
if os.path.exists(path):
    os.unlink(path)
server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
server.bind(path)
server.listen(4)
while True:
    conn, _ = server.accept()
    buf = b""
    silent = False
    while True:
        data = conn.recv(4096)
        if not data:
            break
        buf += data
        while b"\r\n" in buf:
            line, buf = buf.split(b"\r\n", 1)
            log.write(line.decode(errors="replace") + "\n")
            log.flush()
            if silent:
                continue
            if line.upper().startswith(b"SPEAK"):
                silent = True  # never answers again
            elif line.upper().startswith(b"HISTORY GET CLIENT_ID"):
                conn.sendall(b"240-1\r\n240 OK CLIENT ID SENT\r\n")
            else:
                conn.sendall(b"208 OK\r\n")
