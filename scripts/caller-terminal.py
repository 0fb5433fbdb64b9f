#!/usr/bin/env python3
"""A caller's terminal for trying the door: bridges this terminal to a
pseudo-terminal that the door takes as its COM port, showing the door's code
page 437 as UTF-8. The line's device name is written to the file given.
Like a caller's 80x25 terminal, it scrolls the top 25 rows only (fewer on a
smaller window), so that a screen the door sends pushes the last one out.
Ctrl-] hangs up.

Usage: scripts/caller-terminal.py LINK-FILE"""
import os, pty, select, sys, termios, tty

CLEAR = "\x1b[2J\x1b[H"


def Show(text):
    os.write(1, text.encode())


master, slave = pty.openpty()
tty.setraw(slave)
rows = min(os.get_terminal_size(1).lines, 25)
old = termios.tcgetattr(0)
tty.setraw(0)
try:
    Show(f"\x1b[1;{rows}r" + CLEAR + "Waiting for the door...\r\n")
    with open(sys.argv[1], "w") as f:
        f.write(os.ttyname(slave))
    called = False
    while True:
        ready = select.select([0, master], [], [])[0]
        if master in ready:
            try:
                data = os.read(master, 4096)
            except OSError:
                break
            if not data:
                break
            if not called:
                Show(CLEAR)  # the call begins on a clean screen
                called = True
            Show(data.decode("cp437").replace("\x0c", CLEAR))
        if 0 in ready:
            key = os.read(0, 64)
            if key == b"\x1d":  # Ctrl-]: hang up
                break
            os.write(master, key.replace(b"\x7f", b"\x08"))
finally:
    Show("\x1b[r")
    termios.tcsetattr(0, termios.TCSADRAIN, old)
    print("\nThe line is closed.")
