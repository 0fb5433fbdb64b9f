#!/usr/bin/env python3
"""Two boards on this machine share one wall through echomail, carried by
the software their sysops run: for each board a door directory, a crashmail
tosser with the wall's echo area kept as stored messages, and a binkd mailer
on 127.0.0.1. Callers post through the real door; the sysop's tool exports
and imports; the tossers scan and toss; the mailers poll each other.

Exits 77 (a skip) where crashmail or binkd is missing.

Usage: net-exchange.py DOOR TOOL EXAMPLES"""
import os
import re
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "support"))
from door_caller import Caller  # noqa: E402

SKIP = 77
AREA = "DAUBRITE"
WHO = "net exchange"


def Fail(why):
    sys.exit(WHO + ": " + why)


def FreePort():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Board:
    def __init__(self, top, letter, node, peer_node, port, peer_port, caller_name, examples):
        self.letter, self.address = letter, "99:1/%d" % node
        self.peer = "99:1/%d" % peer_node
        self.root = os.path.join(top, "board-" + letter)
        self.door = os.path.join(self.root, "door")
        self.area = os.path.join(self.root, "msgbase", "daubrite")
        self.bad = os.path.join(self.root, "msgbase", "bad")
        for sub in ("inbound", "inbound-insecure", "inbound-tmp", "outbound", "packets", "tmp",
                    "log", "run", "msgbase/netmail", "msgbase/bad", "msgbase/daubrite", "door"):
            os.makedirs(os.path.join(self.root, sub), exist_ok=True)
        shutil.copy(os.path.join(examples, "NOBRAIN.DAT"), self.door)
        with open(os.path.join(examples, "DOOR-REMOTE.SYS"), "rb") as f:
            drop = f.read().split(b"\r\n")
        drop[0], drop[9] = b"COM1:", caller_name.encode()
        # A node directory and configuration for each caller at once.
        for n in range(1, 4):
            node_dir = os.path.join(self.root, "node%d" % n)
            os.makedirs(node_dir)
            with open(os.path.join(node_dir, "DOOR.SYS"), "wb") as f:
                f.write(b"\r\n".join(drop))
            with open(os.path.join(self.door, "NODE%d.CFG" % n), "w") as f:
                f.write(node_dir + "\nTRUE\n10\nY\nY\n\n")
        self.origin = "Board %s" % letter.upper()
        with open(os.path.join(self.door, "WALLNET.CFG"), "w") as f:
            f.write("# The wall's echo area\nAREA %s\nADDRESS %s\nORIGIN %s\n" %
                    (self.area, self.address, self.origin))
        self.prefs = os.path.join(self.root, "crashmail.prefs")
        with open(self.prefs, "w") as f:
            f.write("\n".join([
                'SYSOP "Sysop %s"' % letter.upper(),
                'LOGFILE "%s/log/crashmail.log"' % self.root,
                "LOGLEVEL 5",
                'DUPEFILE "%s/crashmail.dupes" 200' % self.root,
                "DUPEMODE BAD",
                "LOOPMODE LOG",
                "DEFAULTZONE 99",
                'INBOUND "%s/inbound"' % self.root,
                'OUTBOUND "%s/outbound"' % self.root,
                'TEMPDIR "%s/tmp"' % self.root,
                'CREATEPKTDIR "%s/tmp"' % self.root,
                'PACKETDIR "%s/packets"' % self.root,
                'STATSFILE "%s/crashmail.stats"' % self.root,
                "AKA %s" % self.address,
                'DOMAIN "testnet"',
                'NODE %s "" "PKT12"' % self.peer,
                "MSG_HIGHWATER",
                'NETMAIL "NETMAIL" %s MSG "%s/msgbase/netmail"' % (self.address, self.root),
                'AREA "BAD" %s MSG "%s"' % (self.address, self.bad),
                'AREA "%s" %s MSG "%s"' % (AREA, self.address, self.area),
                "EXPORT %s" % self.peer, ""]))
        self.binkd = os.path.join(self.root, "binkd.conf")
        with open(self.binkd, "w") as f:
            f.write("\n".join([
                "log %s/log/binkd.log" % self.root,
                "loglevel 4",
                "domain testnet %s/outbound 99" % self.root,
                "address %s@testnet" % self.address,
                'sysname "Board %s"' % letter.upper(),
                'sysop "Sysop %s"' % letter.upper(),
                'location "loopback"',
                "nodeinfo 115200,TCP,BINKP",
                "iport %d" % port,
                "oport %d" % peer_port,
                "listen 127.0.0.1:%d" % port,
                "try 10",
                "send-if-pwd",
                "pid-file %s/run/binkd.pid" % self.root,
                "inbound %s/inbound" % self.root,
                "inbound-nonsecure %s/inbound-insecure" % self.root,
                "temp-inbound %s/inbound-tmp" % self.root,
                "minfree 2048",
                "minfree-nonsecure 2048",
                "node %s@testnet 127.0.0.1:%d SESS12" % (self.peer, peer_port), ""]))

    def Crashmail(self, *words):
        Run(["crashmail", "SETTINGS", self.prefs] + list(words))
        # A second run in the same second would overwrite this one's packet.
        time.sleep(1.1)

    def Tool(self, tool, *words):
        return Run([tool, "-C", self.door] + list(words))

    def Wall(self):
        with open(os.path.join(self.door, "DAUBRITE.DAT"), "rb") as f:
            return f.read()

    def Entries(self):
        """(text, signature) of each entry, oldest first."""
        lines = self.Wall().decode("cp437").split("\r\n")
        return [(lines[i][1:], lines[i + 1][6:36].rstrip()) for i in range(len(lines) - 1)
                if lines[i].startswith(" ") and lines[i + 1].startswith("      ") and
                len(lines[i + 1]) == 46 and lines[i + 1][36:38].isdigit()]

    def Messages(self, where):
        return sorted(n for n in os.listdir(where) if n.lower().endswith(".msg"))


def AreaBodies(where):
    """The text line of each message in the area, as a caller typed it."""
    bodies = []
    for name in os.listdir(where):
        if not name.lower().endswith(".msg") or name.lower() == "1.msg":
            continue
        with open(os.path.join(where, name), "rb") as f:
            text = f.read()[190:].split(b"\0")[0]
        lines = [x for x in text.split(b"\r") if x and not x.startswith(b"\x01") and not x.startswith(b"AREA:")]
        if lines:
            bodies.append(lines[0][1:] if lines[0].startswith(b" ") else lines[0])
    return bodies


def Packet(orig, dest, password, author, messages):
    """A type-2+ packet of echomail in the wall's area, as a board passes on
    what a foreign board wrote (`author`): each message (from, msgid serial,
    kludges, text bytes) with its tear, origin, seen-by and path lines."""
    (oz, onet, onode), (dz, dnet, dnode), (az, anet, anode) = orig, dest, author
    t = time.localtime()
    out = struct.pack("<12H2B8s4H2B5H4s", onode, dnode, t.tm_year, t.tm_mon - 1, t.tm_mday, t.tm_hour,
                      t.tm_min, t.tm_sec, 0, 2, onet, dnet, 0xFE, 1, password.ljust(8, b"\0"), oz, dz, 0,
                      0x0100, 0, 7, 0x0001, oz, dz, 0, 0, b"\0\0\0\0")
    assert len(out) == 58
    date = time.strftime("%d %b %y  %H:%M:%S", t).encode() + b"\0"
    for sender, serial, kludges, text in messages:
        body = b"AREA:%s\r\x01MSGID: %d:%d/%d %08x\r" % (AREA.encode(), az, anet, anode, serial)
        body += b"".join(b"\x01" + k + b"\r" for k in kludges) + text + b"\r--- Handmade 1.0\r"
        body += b" * Origin: Board Z (%d:%d/%d)\rSEEN-BY: %d/%d %d/%d\r\x01PATH: %d/%d %d/%d\r" % (
            az, anet, anode, onet, onode, anet, anode, anet, anode, onet, onode)
        out += struct.pack("<7H", 2, onode, dnode, onet, dnet, 0, 0) + date
        out += b"All\0" + sender + b"\0" + b"The Daubrite Wall\0" + body + b"\0"
    return out + b"\0\0"


def Run(argv):
    done = subprocess.run(argv, stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
    if done.returncode != 0:
        Fail("%s ended with %d: %s" % (" ".join(argv), done.returncode,
                                        (done.stdout + done.stderr).decode(errors="replace")))
    return done.stdout.decode(errors="replace")


def CronLine():
    """The exchange as the guide's crontab line gives it, without its schedule."""
    readme = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "docs", "across-boards.md")
    with open(readme) as f:
        lines = f.read().split("\n")
    first = next(i for i, line in enumerate(lines) if line.strip().startswith("*/5 * * * * "))
    command = [lines[first].strip()[len("*/5 * * * * "):]]
    for line in lines[first + 1:]:
        if not line.strip():
            break
        command.append(line.strip())
    return " ".join(command)


def RunCronLine(board, tool):
    """The guide's crontab line run for the board, with the suite's tool and
    the board's tosser settings; its exit status is the last command's."""
    line = CronLine().replace("/opt/bbs/doors/daubrite", board.door).replace("daubrite-wall", tool)
    line = re.sub(r"\bcrashmail\b", "crashmail SETTINGS " + board.prefs, line)
    subprocess.run(["sh", "-c", line], stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
    time.sleep(1.1)


def Exchange(boards, tool):
    """One round: each board exports, its tosser scans, the mailers poll,
    the tossers toss, each board imports."""
    for board in boards:
        board.Tool(tool, "net", "export")
        board.Crashmail("SCAN")
    for board in boards:
        Run(["binkd", "-p", "-q", "-P", board.peer, board.binkd])
    for board in boards:
        board.Crashmail("TOSS")
        board.Tool(tool, "net", "import")


def Post(door, door_dir, node, line):
    """One caller's call on the board: he posts a line and quits."""
    env = {k: v for k, v in os.environ.items() if not k.startswith("DAUBRITE_")}
    env.update(DAUBRITE_COM1="stdio", TERM="xterm")
    with Caller([door, "NODE%d.CFG" % node], env, door_dir, WHO) as caller:
        caller.Posts(line)
        if (code := caller.Quits()) != 0:
            Fail("the door ended with %d" % code)


def Expect(what, good):
    if not good:
        Fail(what)


def Main(door, tool, examples):
    if not (shutil.which("crashmail") and shutil.which("binkd")):
        print("net exchange: skipped: crashmail or binkd is not installed")
        sys.exit(SKIP)
    with tempfile.TemporaryDirectory(prefix="daubrite-net-") as top:
        port_a, port_b = FreePort(), FreePort()
        a = Board(top, "a", 1, 2, port_a, port_b, "JOHN SMITH", examples)
        b = Board(top, "b", 2, 1, port_b, port_a, "ALICE JONES", examples)
        servers = [subprocess.Popen(["binkd", "-s", "-q", x.binkd], stdin=subprocess.DEVNULL,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                   for x in (a, b)]
        try:
            time.sleep(0.5)
            # The first post on each board makes its wall.
            Post(door, a.door, 1, "Hello from board A")
            Exchange([a, b], tool)
            Expect("B's wall lacks A's line: %r" % b.Entries(),
                   ("Hello from board A", "JOHN SMITH @ Board A") in b.Entries())
            Post(door, b.door, 1, "Hello from board B")
            Exchange([a, b], tool)
            Expect("A's wall lacks B's line: %r" % a.Entries(),
                   ("Hello from board B", "ALICE JONES @ Board B") in a.Entries())
            for board in (a, b):
                texts = [t for t, _ in board.Entries()]
                Expect("board %s's wall holds %r" % (board.letter, texts),
                       sorted(texts) == ["Hello from board A", "Hello from board B"])

            # Every step again adds nothing.
            walls, areas = [x.Wall() for x in (a, b)], [x.Messages(x.area) for x in (a, b)]
            Exchange([a, b], tool)
            Expect("a second exchange changed a wall", walls == [x.Wall() for x in (a, b)])
            Expect("a second exchange added messages",
                   areas == [x.Messages(x.area) for x in (a, b)])

            # Callers on both boards post while the exchange runs.
            lines = {"Busy A%d" % n: (a, n) for n in (1, 2, 3)}
            lines.update({"Busy B%d" % n: (b, n) for n in (1, 2, 3)})
            posters = [subprocess.Popen([sys.executable, __file__, "post", door, board.door, str(n), line])
                       for line, (board, n) in lines.items()]
            while any(p.poll() is None for p in posters):
                Exchange([a, b], tool)
            Expect("a caller's post failed", all(p.returncode == 0 for p in posters))
            Exchange([a, b], tool)
            want = sorted(["Hello from board A", "Hello from board B"] + list(lines))
            for board in (a, b):
                texts = [t for t, _ in board.Entries()]
                Expect("board %s's wall holds %r, not each line once" % (board.letter, texts),
                       sorted(texts) == want)

            # Lines that look like the network's own arrive as typed.
            odd = {a: ["--- I was here ---", " * Origin: my own (1:2/3)", "SEEN-BY: everybody who reads this"],
                   b: ["AREA:51 is where the aliens are", "^A marks a kludge", "---"]}
            for board, texts in odd.items():
                for line in texts:
                    Post(door, board.door, 1, line)
            Exchange([a, b], tool)
            Exchange([a, b], tool)
            every_odd = sorted(odd[a] + odd[b])
            for board in (a, b):
                texts = [t for t, _ in board.Entries()][-6:]
                Expect("board %s's wall ends with %r, not %r" % (board.letter, texts, every_odd),
                       sorted(texts) == every_odd)

            # A foreign board's packet, one message in UTF-8 and one in Latin-1.
            handmade = [(b"Ren\xc3\xa9e", 0x7a000001, [b"CHRS: UTF-8 4"], "caf\xc3\xa9 cr\xc3\xa8me \xe2\x82\xac".encode("latin-1")),
                        (b"Ren\xe9e", 0x7a000002, [b"CHRS: LATIN-1 2"], "na\xefve \xe0 la fran\xe7aise".encode("latin-1"))]
            with open(os.path.join(a.root, "inbound", "7a000001.pkt"), "wb") as f:
                f.write(Packet((99, 1, 2), (99, 1, 1), b"PKT12", (99, 1, 3), handmade))
            a.Crashmail("TOSS")
            a.Tool(tool, "net", "import")
            got = a.Entries()[-2:]
            want_letters = [("caf\xe9 cr\xe8me ?", "Ren\xe9e @ Board Z"), ("na\xefve \xe0 la fran\xe7aise", "Ren\xe9e @ Board Z")]
            Expect("the packet's letters came in as %r, not %r" % (got, want_letters), got == want_letters)

            # Ten lines posted on A between its export and its import, while
            # ten of B's arrive and push them off A's wall; they still go out.
            ten_b = ["B's line %d of ten" % n for n in range(1, 11)]
            ten_a = ["A's line %d of ten" % n for n in range(1, 11)]
            for line in ten_b:
                Post(door, b.door, 1, line)
            b.Tool(tool, "net", "export")
            b.Crashmail("SCAN")
            Run(["binkd", "-p", "-q", "-P", b.peer, b.binkd])
            a.Tool(tool, "net", "export")
            for line in ten_a:
                Post(door, a.door, 1, line)
            a.Crashmail("TOSS")
            a.Tool(tool, "net", "import")
            texts = [t for t, _ in a.Entries()]
            Expect("A's wall holds %r, not B's ten" % texts, texts == ten_b)
            Exchange([a, b], tool)
            texts = [t for t, _ in b.Entries()]
            Expect("B's wall holds %r, not A's ten" % texts, texts == ten_a)

            # README's crontab line: a board whose exchange refuses its
            # settings still tosses its mail.
            settings = os.path.join(a.door, "WALLNET.CFG")
            with open(settings) as f:
                good = f.read()
            with open(settings, "w") as f:
                f.write(good + "STRAY setting\n")
            Post(door, b.door, 1, "Mail goes on")
            b.Tool(tool, "net", "export")
            b.Crashmail("SCAN")
            Run(["binkd", "-p", "-q", "-P", b.peer, b.binkd])
            RunCronLine(a, tool)
            Expect("A's tosser did not toss while the exchange refused its settings",
                   b"Mail goes on" in AreaBodies(a.area))
            with open(settings, "w") as f:
                f.write(good)
            RunCronLine(a, tool)
            Expect("A's wall lacks B's line after the settings came right",
                   [t for t, _ in a.Entries()][-1] == "Mail goes on")

            # Every step again adds nothing.
            walls, areas = [x.Wall() for x in (a, b)], [x.Messages(x.area) for x in (a, b)]
            Exchange([a, b], tool)
            Expect("a later exchange changed a wall", walls == [x.Wall() for x in (a, b)])
            Expect("a later exchange added messages", areas == [x.Messages(x.area) for x in (a, b)])

            # Each line is one message in each area: none lost, none twice.
            posted = ["Hello from board A", "Hello from board B"] + list(lines) + every_odd + ten_a + ten_b + \
                ["Mail goes on"]
            for board in (a, b):
                bodies = [x.decode("cp437") for x in AreaBodies(board.area)]
                for line in posted:
                    Expect("board %s's area holds %r %d times" % (board.letter, line, bodies.count(line)),
                           bodies.count(line) == 1)

            for board in (a, b):
                Expect("board %s's tosser put messages in BAD: %r" % (board.letter, board.Messages(board.bad)),
                       board.Messages(board.bad) == [])
                with open(os.path.join(board.root, "log", "crashmail.log"), errors="replace") as f:
                    log = f.read()
                Expect("board %s's tosser saw a duplicate" % board.letter,
                       "Duplicate message in" not in log and not re.search(r"Duplicate messages: *[1-9]", log))
        finally:
            for server in servers:
                server.terminate()
                server.wait()
    print("net exchange ok")


if __name__ == "__main__":
    if len(sys.argv) == 6 and sys.argv[1] == "post":
        Post(sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5])
    elif len(sys.argv) == 4:
        Main(*[os.path.abspath(x) for x in sys.argv[1:]])
    else:
        sys.exit(__doc__)
