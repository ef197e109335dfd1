#!/usr/bin/env python3
"""Runs a program on a pty of its own, byte by byte at set times.

    pty_drive.py CONTROL LOG STATUS -- PROGRAM [ARG]...

Runs in a terminal (a tmux pane): the program's output goes to that
terminal, which shows it, and to the file LOG as it came; keys typed at that
terminal go on to the program. The window size is the terminal's.

CONTROL is a named pipe of commands, one a line, carried out in order:

    w HEX     write these bytes to the program (as one write)
    s MS      let MS milliseconds pass (the output is still passed on)
    k SIGNAL  send the program a signal (STOP, CONT, ...)
    m TEXT    append a line "#mark TEXT" to LOG.marks, once all before is done

Keys typed at the terminal wait while a gap runs. When the program ends its
exit status is written to STATUS, and the driver ends too. Nothing here
spins: every wait is a select() with the time left to the next command.
"""
import fcntl
import os
import pty
import select
import signal
import sys
import termios
import time
import tty


def main():
    control_path, log_path, status_path = sys.argv[1:4]
    if sys.argv[4] != "--":
        sys.exit("usage: pty_drive.py CONTROL LOG STATUS -- PROGRAM [ARG]...")
    argv = sys.argv[5:]
    size = fcntl.ioctl(0, termios.TIOCGWINSZ, b"\0" * 8)

    pid, master = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, size)
        os.execvp(argv[0], argv)

    saved = termios.tcgetattr(0)
    tty.setraw(0)
    control = os.open(control_path, os.O_RDWR | os.O_NONBLOCK)
    log = open(log_path, "wb", buffering=0)
    marks = open(log_path + ".marks", "w", buffering=1)
    commands = []  # lines not carried out yet
    pending = b""  # a command line not whole yet
    resume_at = 0.0  # the end of the gap under way
    status = None
    try:
        while True:
            # Carry out what is due.
            while commands and time.monotonic() >= resume_at:
                verb, _, arg = commands.pop(0).partition(" ")
                if verb == "w":
                    os.write(master, bytes.fromhex(arg))
                elif verb == "s":
                    resume_at = time.monotonic() + int(arg) / 1000
                elif verb == "k":
                    os.kill(pid, getattr(signal, "SIG" + arg))
                elif verb == "m":
                    marks.write("#mark %s %d\n" % (arg, log.tell()))
            timeout = None
            if commands:
                timeout = max(0.0, resume_at - time.monotonic())
            readers = [master, control] + ([0] if not commands else [])
            ready, _, _ = select.select(readers, [], [], timeout)
            if master in ready:
                try:
                    data = os.read(master, 65536)
                except OSError:
                    data = b""
                if not data:
                    break
                log.write(data)
                os.write(1, data)
            if control in ready:
                pending += os.read(control, 65536)
                *lines, pending = pending.split(b"\n")
                commands += [line.decode() for line in lines if line.strip()]
            if 0 in ready:
                os.write(master, os.read(0, 4096))
        _, code = os.waitpid(pid, 0)
        status = os.waitstatus_to_exitcode(code)
    finally:
        termios.tcsetattr(0, termios.TCSADRAIN, saved)
        with open(status_path, "w") as f:
            f.write("%s\n" % status)


if __name__ == "__main__":
    main()
