#!/usr/bin/env python3
"""A small echo over TCP and UDP, to see what crosses the test hosts' link and how slowly.

  echo.py serve PORT SECONDS      echo every TCP line and UDP datagram on PORT, for SECONDS
  echo.py rtt HOST PORT COUNT     one TCP connection, COUNT lines each echoed before the next;
                                  prints the connection's and the lines' round trips in ms
  echo.py udp HOST PORT COUNT     COUNT datagrams; prints how many came back
  echo.py session HOST PORT       one TCP connection kept open, told what to do on stdin:
                                    say WORD SECONDS   send WORD, wait for it to come back
                                    listen SECONDS     wait for any line to come back
                                  each answered on stdout by "heard WORD MS" or "silent"

Every wait is bounded: a client gives up after its timeouts (exit 1), the server after SECONDS.
"""
import selectors
import socket
import statistics
import sys
import threading
import time

# Long enough for the slowest link the tests make (300 ms each way, retransmitted under loss).
TIMEOUT = 20.0


def serve(port, seconds):
    deadline = time.monotonic() + seconds
    tcp = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    tcp.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    tcp.bind(("0.0.0.0", port))
    tcp.listen()
    udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    udp.bind(("0.0.0.0", port))
    sel = selectors.DefaultSelector()
    sel.register(tcp, selectors.EVENT_READ)
    sel.register(udp, selectors.EVENT_READ)
    while (left := deadline - time.monotonic()) > 0:
        for key, _ in sel.select(min(left, 1.0)):
            if key.fileobj is udp:
                data, peer = udp.recvfrom(65536)
                udp.sendto(data, peer)
            else:
                conn, _ = tcp.accept()
                threading.Thread(target=echo_lines, args=(conn,), daemon=True).start()


def echo_lines(conn):
    with conn:
        while data := conn.recv(65536):
            conn.sendall(data)


def connect(host, port):
    start = time.monotonic()
    conn = socket.create_connection((host, port), timeout=TIMEOUT)
    return conn, (time.monotonic() - start) * 1000


class Lines:
    """The lines that come back on a connection, each with when it came."""

    def __init__(self, conn):
        self.conn, self.pending = conn, b""

    def next(self, seconds):
        deadline = time.monotonic() + seconds
        while b"\n" not in self.pending:
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            self.conn.settimeout(left)
            try:
                data = self.conn.recv(65536)
            except socket.timeout:
                return None
            if not data:
                raise ConnectionError("the echo closed the connection")
            self.pending += data
        line, self.pending = self.pending.split(b"\n", 1)
        return line.decode()


def rtt(host, port, count):
    conn, connect_ms = connect(host, port)
    lines, trips = Lines(conn), []
    for i in range(count):
        start = time.monotonic()
        conn.sendall(b"line %d\n" % i)
        if lines.next(TIMEOUT) != "line %d" % i:
            print("line %d did not come back within %.0f s" % (i, TIMEOUT))
            return 1
        trips.append((time.monotonic() - start) * 1000)
    print("connect %.0f ms; %d lines: min %.0f ms, median %.0f ms, max %.0f ms"
          % (connect_ms, count, min(trips), statistics.median(trips), max(trips)))
    return 0


def udp(host, port, count):
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.connect((host, port))
    sock.setblocking(False)
    back = set()

    def gather(seconds):
        deadline = time.monotonic() + seconds
        sel = selectors.DefaultSelector()
        sel.register(sock, selectors.EVENT_READ)
        while (left := deadline - time.monotonic()) > 0:
            if sel.select(left):
                try:
                    back.add(int(sock.recv(64)))
                except ConnectionRefusedError:
                    pass

    for i in range(count):
        sock.send(b"%d" % i)
        gather(0.005)
    gather(3.0)
    print("udp: sent %d, back %d" % (count, len(back)))
    return 0


def session(host, port):
    conn, _ = connect(host, port)
    lines = Lines(conn)
    for command in sys.stdin:
        words = command.split()
        start = time.monotonic()
        if words[0] == "say":
            conn.sendall(words[1].encode() + b"\n")
        line = lines.next(float(words[-1]))
        print("silent" if line is None else "heard %s %.0f" % (line, (time.monotonic() - start) * 1000),
              flush=True)
    return 0


def main(argv):
    mode, args = argv[1], argv[2:]
    if mode == "serve":
        serve(int(args[0]), float(args[1]))
        return 0
    if mode == "rtt":
        return rtt(args[0], int(args[1]), int(args[2]))
    if mode == "udp":
        return udp(args[0], int(args[1]), int(args[2]))
    if mode == "session":
        return session(args[0], int(args[1]))
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
