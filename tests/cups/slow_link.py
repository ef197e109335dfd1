#!/usr/bin/env python3
"""A slow link to the print spooler, for jobs that must still be on their
way when a test stops them.

    slow_link.py LISTEN SERVER RATE

Listens on the Unix socket LISTEN and passes each connection on to the
socket SERVER: what the client sends at most RATE bytes a second, what the
server answers at once. A connection closed on either side is closed on
the other. Runs until it is killed.
"""
import os
import socket
import sys
import threading
import time


def carry(source, to, rate):
    chunk = 4096 if rate else 65536
    try:
        while True:
            data = source.recv(chunk)
            if not data:
                break
            to.sendall(data)
            if rate:
                time.sleep(len(data) / rate)
    except OSError:
        pass
    for s in (source, to):
        try:
            s.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass


def main():
    listen, server, rate = sys.argv[1], sys.argv[2], int(sys.argv[3])
    if os.path.exists(listen):
        os.unlink(listen)
    front = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    front.bind(listen)
    front.listen(16)
    while True:
        client, _ = front.accept()
        back = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            back.connect(server)
        except OSError:
            client.close()
            continue
        threading.Thread(target=carry, args=(client, back, rate), daemon=True).start()
        threading.Thread(target=carry, args=(back, client, 0), daemon=True).start()


if __name__ == "__main__":
    main()
