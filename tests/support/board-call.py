#!/usr/bin/env python3
"""A whole call through an installed door, set up as README tells a sysop on
a Linux board: a door directory holding copies of the installed canned lines
and node wrapper, a node directory with the board's DOOR.SYS (LF line ends,
COM0: on line 1, a telnet speed on line 2), and NODE1.CFG naming it. The
wrapper is run as the board runs it, on a pseudo-terminal as its standard
I/O, with the installed bin/ first on PATH. The caller reads the wall, adds
a line, signs it and quits.

Usage: board-call.py PREFIX    (PREFIX holds bin/daubrite and share/daubrite/)"""
import os
import shutil
import sys
import tempfile

from door_caller import PROMPT_END, Caller, Fail

LINE = "Packed, unpacked and posted"


def Main(prefix):
    share = os.path.join(prefix, "share", "daubrite")
    with tempfile.TemporaryDirectory(prefix="daubrite-board-") as top:
        door = os.path.join(top, "doors", "daubrite")
        node = os.path.join(top, "node1")
        os.makedirs(door)
        os.makedirs(node)
        # Copied as cp copies: the wrapper keeps the mode it was installed with.
        for name in ("NOBRAIN.DAT", "run-daubrite.sh"):
            shutil.copy(os.path.join(share, name), door)
        # The remote sample with the port some boards write for a telnet caller.
        with open(os.path.join(share, "DOOR-REMOTE.SYS"), "rb") as f:
            drop = b"COM0:" + f.read().replace(b"\r\n", b"\n")[len(b"COM2:"):]
        with open(os.path.join(node, "DOOR.SYS"), "wb") as f:
            f.write(drop)
        with open(os.path.join(door, "NODE1.CFG"), "w") as f:
            f.write(node + "\nTRUE\n10\nY\nY\n\n")

        env = {k: v for k, v in os.environ.items() if not k.startswith("DAUBRITE_")}
        env["PATH"] = os.path.join(prefix, "bin") + os.pathsep + env.get("PATH", "/usr/bin:/bin")
        env["TERM"] = "xterm"
        wrapper = os.path.join(door, "run-daubrite.sh")
        # The wrapper finds its own directory.
        with Caller([wrapper, "1"], env, "/") as caller:
            caller.Answers(PROMPT_END, b"r")
            caller.Answers(b"  < ENTER >", b"\r")
            caller.Posts(LINE)
            code = caller.Quits()
        if code != 0:
            Fail("exit code %d" % code)

        def Lines(name):
            with open(name, "rb") as f:
                return f.read().decode("cp437").split("\r\n")

        if not open(os.path.join(node, "DOOR.SYS"), "rb").read().startswith(b"COM1:\n"):
            Fail("the wrapper did not make line 1 of DOOR.SYS read COM1: with the board's LF")
        wall = Lines(os.path.join(door, "DAUBRITE.DAT"))
        if wall[18] != " " + LINE or not wall[19].startswith("      JOHN SMITH "):
            Fail("the wall ends with %r" % wall[18:20])
        log = Lines(os.path.join(door, "DAUBRITE.LOG"))
        want = ["      Caller Read the wall", " JOHN SMITH Added: ",
                "      Caller selected Quit"]
        arrived = log[1].startswith("JOHN SMITH Into DAUBRITE At: ")
        if [l for l in log if l in want] != want or not arrived:
            Fail("the log holds %r" % log)
    print("board call ok")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    Main(os.path.abspath(sys.argv[1]))
