#!/usr/bin/env python3
"""The far side of a pseudo-terminal that Wine maps as a COM port, worked over loopback TCP.

The Windows serial test cannot open a pseudo-terminal itself, so this program holds the master
side and the test drives it with one-line commands on 127.0.0.1 (bytes spelt in hex):

  attach          a fresh pseudo-terminal; the link named by --link points at its slave  -> ok
  send HEX        these bytes from the board to the program                              -> ok
  take            the bytes the program has sent since the last take                     -> data HEX
  termios         the line settings the program left on the device                       -> termios k=v ...
  hangup          the board goes away, as a pulled adapter does (the master is closed)   -> ok

Usage: pty_bridge.py --link PATH --port-file FILE; it runs until it is killed.

As a tap (--tap DEVICE --record FILE, no port file) it sits on the line between the program and a
board that is itself a terminal device (the simulator's serial side): it passes every byte both
ways and writes what the program sent, byte for byte, to FILE.
"""
import argparse
import os
import select
import socket
import termios
import threading
import tty


class Terminal:
    def __init__(self, link):
        self.link = link
        self.master = self.slave = None
        self.received = bytearray()
        self.lock = threading.Lock()

    def attach(self):
        self.hangup()
        self.master, self.slave = os.openpty()
        temporary = self.link + ".new"
        if os.path.lexists(temporary):
            os.unlink(temporary)
        os.symlink(os.ttyname(self.slave), temporary)
        os.replace(temporary, self.link)
        with self.lock:
            self.received.clear()
        threading.Thread(target=self.pump, args=(self.master,), daemon=True).start()

    def pump(self, master):
        while True:
            try:
                ready, _, _ = select.select([master], [], [], 0.2)
                if not ready:
                    if self.master != master:
                        return
                    continue
                data = os.read(master, 65536)
            except (OSError, ValueError):
                return
            if not data:
                return
            with self.lock:
                self.received += data

    def send(self, data):
        # Written on a thread of its own: a burst larger than the terminal holds waits for the
        # program to read, and the program may be waiting for this answer before it reads. A short
        # write is done by the time the answer goes; a long one goes on after it.
        master = self.master
        done = threading.Event()

        def write():
            view = memoryview(data)
            try:
                while view:
                    view = view[os.write(master, view):]
            except OSError:
                pass
            done.set()

        threading.Thread(target=write, daemon=True).start()
        done.wait(0.5)

    def take(self):
        with self.lock:
            data = bytes(self.received)
            self.received.clear()
        return data

    def settings(self):
        iflag, oflag, cflag, lflag, ispeed, ospeed, _ = termios.tcgetattr(self.slave)
        speeds = {getattr(termios, name): name[1:] for name in dir(termios) if name[:1] == "B" and name[1:].isdigit()}
        sizes = {termios.CS5: 5, termios.CS6: 6, termios.CS7: 7, termios.CS8: 8}
        fields = {
            "ispeed": speeds.get(ispeed, "?"), "ospeed": speeds.get(ospeed, "?"),
            "csize": sizes[cflag & termios.CSIZE], "parenb": int(bool(cflag & termios.PARENB)),
            "cstopb": int(bool(cflag & termios.CSTOPB)), "crtscts": int(bool(cflag & termios.CRTSCTS)),
            "ixon": int(bool(iflag & termios.IXON)), "ixoff": int(bool(iflag & termios.IXOFF)),
            "icanon": int(bool(lflag & termios.ICANON)), "echo": int(bool(lflag & termios.ECHO)),
            "opost": int(bool(oflag & termios.OPOST)), "icrnl": int(bool(iflag & termios.ICRNL)),
            "istrip": int(bool(iflag & termios.ISTRIP)),
        }
        return " ".join(f"{k}={v}" for k, v in fields.items())

    def hangup(self):
        for fd in (self.master, self.slave):
            if fd is not None:
                os.close(fd)
        self.master = self.slave = None


def serve(connection, terminal):
    lines = connection.makefile("rb")
    for raw in lines:
        words = raw.decode("ascii").split()
        if not words:
            continue
        try:
            if words[0] == "attach":
                terminal.attach()
                answer = "ok"
            elif words[0] == "send":
                terminal.send(bytes.fromhex(words[1] if len(words) > 1 else ""))
                answer = "ok"
            elif words[0] == "take":
                answer = "data " + terminal.take().hex()
            elif words[0] == "termios":
                answer = "termios " + terminal.settings()
            elif words[0] == "hangup":
                terminal.hangup()
                answer = "ok"
            else:
                answer = "error unknown command " + words[0]
        except (OSError, ValueError, TypeError) as error:
            answer = "error " + str(error).replace("\n", " ")
        connection.sendall(answer.encode("ascii") + b"\n")


def tap(link, device, record):
    master, slave = os.openpty()
    temporary = link + ".new"
    if os.path.lexists(temporary):
        os.unlink(temporary)
    os.symlink(os.ttyname(slave), temporary)
    os.replace(temporary, link)
    board = os.open(device, os.O_RDWR | os.O_NOCTTY)
    tty.setraw(board)
    with open(record, "wb", buffering=0) as sent:
        while True:
            ready, _, _ = select.select([master, board], [], [])
            if master in ready:
                try:
                    data = os.read(master, 65536)
                except OSError:  # no one has the port open just now
                    data = b""
                    select.select([], [], [], 0.05)
                sent.write(data)
                os.write(board, data)
            if board in ready:
                os.write(master, os.read(board, 65536))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--link", required=True)
    parser.add_argument("--port-file")
    parser.add_argument("--tap")
    parser.add_argument("--record")
    options = parser.parse_args()
    if options.tap:
        tap(options.link, options.tap, options.record)
        return
    terminal = Terminal(options.link)
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    with open(options.port_file + ".new", "w") as f:
        f.write(str(listener.getsockname()[1]))
    os.replace(options.port_file + ".new", options.port_file)
    while True:
        connection, _ = listener.accept()
        with connection:
            serve(connection, terminal)
        terminal.hangup()


if __name__ == "__main__":
    main()
