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
import pty
import select
import shutil
import signal
import sys
import tempfile
import time

PROMPT_END = b"\x1b[1;35m>uit? \x1b[0m"
LINE = "Packed, unpacked and posted"


def Fail(why, seen=b""):
    if seen:
        why += "\n--- the caller saw:\n" + repr(seen[-600:])
    sys.exit("board call: " + why)


class Caller:
    def __init__(self, fd):
        self.fd, self.seen, self.at = fd, b"", 0

    def Sees(self, text, seconds=10):
        deadline = time.monotonic() + seconds
        while (found := self.seen.find(text, self.at)) < 0:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.fd], [], [], left)[0]:
                Fail("no %r" % text, self.seen or b"(nothing)")
            try:
                data = os.read(self.fd, 4096)
            except OSError:
                data = b""
            if not data:
                Fail("the line closed before %r" % text, self.seen)
            self.seen += data
        self.at = found + len(text)

    def Answers(self, prompt, keys):
        self.Sees(prompt)
        time.sleep(0.1)  # the door empties its input right after a prompt
        os.write(self.fd, keys)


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
        pid, fd = pty.fork()
        if pid == 0:
            os.chdir("/")  # the wrapper finds its own directory
            try:
                os.execve(wrapper, [wrapper, "1"], env)
            except OSError as e:
                os.write(2, ("cannot run %s: %s\n" % (wrapper, e.strerror)).encode())
            os._exit(127)
        caller = Caller(fd)
        try:
            caller.Answers(PROMPT_END, b"r")
            caller.Answers(b"  < ENTER >", b"\r")
            caller.Answers(PROMPT_END, b"a")
            caller.Answers(b"\x1b[1;37m  \x1b[0m", LINE.encode() + b"\r")
            caller.Answers(b"> \x1b[0m", b"n")
            caller.Answers(PROMPT_END, b"q")
            caller.Sees(b" Quit, I've seen enough...")
            deadline = time.monotonic() + 10
            while (done := os.waitpid(pid, os.WNOHANG))[0] == 0:
                if time.monotonic() > deadline:
                    Fail("the door did not end after Quit", caller.seen)
                try:  # keep the line drained while the door says goodbye
                    if select.select([fd], [], [], 0.05)[0]:
                        os.read(fd, 4096)
                except OSError:
                    pass
            pid = 0
            if os.waitstatus_to_exitcode(done[1]) != 0:
                Fail("exit code %d" % os.waitstatus_to_exitcode(done[1]))
        finally:
            if pid:
                os.kill(pid, signal.SIGKILL)
                os.waitpid(pid, 0)
            os.close(fd)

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
