#!/usr/bin/env python3
"""A caller's terminal for trying the door: bridges this terminal to a
pseudo-terminal that the door takes as its COM port, showing the door's code
page 437 as UTF-8. The line's device name is written to the file given.

Usage: scripts/caller-terminal.py LINK-FILE"""
import os, pty, select, sys, termios, tty

master, slave = pty.openpty()
tty.setraw(slave)
with open(sys.argv[1], "w") as f:
    f.write(os.ttyname(slave))
old = termios.tcgetattr(0)
tty.setraw(0)
try:
    print("Waiting for the door...\r")
    while True:
        ready = select.select([0, master], [], [])[0]
        if master in ready:
            try:
                data = os.read(master, 4096)
            except OSError:
                break
            if not data:
                break
            os.write(1, data.decode("cp437").replace("\x0c", "\x1b[2J\x1b[H").encode())
        if 0 in ready:
            key = os.read(0, 64)
            if key == b"\x1d":  # Ctrl-]: hang up
                break
            os.write(master, key.replace(b"\x7f", b"\x08"))
finally:
    termios.tcsetattr(0, termios.TCSADRAIN, old)
    print("\nThe line is closed.")
