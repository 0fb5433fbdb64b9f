"""A caller on the door's line, for the scripts that run whole calls: he
waits for what the door shows and answers it."""
import os
import pty
import select
import signal
import sys
import time

PROMPT_END = b"\x1b[1;35m>uit? \x1b[0m"
LINE_FIELD = b"\x1b[1;37m  \x1b[0m"
ANONYMOUS_QUESTION = b"> \x1b[0m"


def Fail(why, seen=b"", who="board call"):
    if seen:
        why += "\n--- the caller saw:\n" + repr(seen[-600:])
    sys.exit(who + ": " + why)


class Caller:
    """A program run as a board runs a door, on a pseudo-terminal as its
    standard I/O, and the caller at the other end; ended when left."""

    def __init__(self, argv, env, cwd, who="board call"):
        self.seen, self.at, self.who = b"", 0, who
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(cwd)
            try:
                os.execve(argv[0], argv, env)
            except OSError as e:
                os.write(2, ("cannot run %s: %s\n" % (argv[0], e.strerror)).encode())
            os._exit(127)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        if self.pid:
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
        os.close(self.fd)

    def Sees(self, text, seconds=10):
        deadline = time.monotonic() + seconds
        while (found := self.seen.find(text, self.at)) < 0:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.fd], [], [], left)[0]:
                Fail("no %r" % text, self.seen or b"(nothing)", self.who)
            try:
                data = os.read(self.fd, 4096)
            except OSError:
                data = b""
            if not data:
                Fail("the line closed before %r" % text, self.seen, self.who)
            self.seen += data
        self.at = found + len(text)

    def Answers(self, prompt, keys):
        self.Sees(prompt)
        time.sleep(0.1)  # the door empties its input right after a prompt
        os.write(self.fd, keys)

    def Posts(self, line):
        """Adds a signed line to the wall from the menu."""
        self.Answers(PROMPT_END, b"a")
        self.Answers(LINE_FIELD, line.encode("cp437") + b"\r")
        self.Answers(ANONYMOUS_QUESTION, b"n")

    def Quits(self, seconds=10):
        """Quits at the menu; the exit code of the door once it has ended."""
        self.Answers(PROMPT_END, b"q")
        self.Sees(b" Quit, I've seen enough...")
        deadline = time.monotonic() + seconds
        while (done := os.waitpid(self.pid, os.WNOHANG))[0] == 0:
            if time.monotonic() > deadline:
                Fail("the door did not end after Quit", self.seen, self.who)
            try:  # keep the line drained while the door says goodbye
                if select.select([self.fd], [], [], 0.05)[0]:
                    os.read(self.fd, 4096)
            except OSError:
                pass
        self.pid = 0
        return os.waitstatus_to_exitcode(done[1])
