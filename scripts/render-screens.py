#!/usr/bin/env python3
"""Renders what an ANSI caller receives (the title, the wall, the compose
prompt) to PNG pictures with ansilove, for the README.

Usage: scripts/render-screens.py BUILD_DIR OUT_DIR   (needs ansilove)"""
import os, pty, select, shutil, subprocess, sys, tempfile, time, tty

build, out = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
here = os.path.dirname(os.path.abspath(__file__))
examples = os.path.join(here, "..", "examples")
door = tempfile.mkdtemp(prefix="daubrite-render-")
for name in ("DAUBRITE.CFG", "NOBRAIN.DAT"):
    shutil.copy(os.path.join(examples, name), door)
drop = open(os.path.join(examples, "DOOR.SYS"), newline="").read().split("\r\n")
drop[0], drop[1] = "COM2:", "38400"
open(os.path.join(door, "DOOR.SYS"), "w", newline="").write("\r\n".join(drop))
wall = []
for i, (text, who) in enumerate([
        ("First!", "JOHN SMITH"), ("The paint is still wet. Please do not lean on the bricks.", "MARY JONES"),
        ("Who left the modem off the hook?", "Anonymous"), ("Greetings from node 3.", "SAM BROWN"),
        ("Two out of three callers agree: the third one hung up.", "JOHN SMITH")]):
    wall += [" " + text, "      " + who.ljust(30) + "12-1%d-2026" % (i + 4)]
wall = [""] * (20 - len(wall)) + wall
open(os.path.join(door, "DAUBRITE.DAT"), "w", newline="").write("".join(l + "\r\n" for l in wall))

master, slave = pty.openpty()
tty.setraw(slave)
env = dict(os.environ, DAUBRITE_COM2=os.ttyname(slave))
proc = subprocess.Popen([os.path.join(build, "daubrite"), "DAUBRITE.CFG"], cwd=door, env=env,
                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
seen = b""

def until(text):
    global seen
    deadline = time.time() + 10
    while text not in seen and time.time() < deadline:
        if select.select([master], [], [], 0.2)[0]:
            seen += os.read(master, 65536)
    at = seen.index(text) + len(text)
    got, seen = seen[:at], seen[at:]
    return got

def render(name, data):
    path = os.path.join(door, name + ".ans")
    open(path, "wb").write(data)
    subprocess.run(["ansilove", "-q", "-c", "80", "-o", os.path.join(out, name + ".png"), path], check=True)

os.makedirs(out, exist_ok=True)
prompt = b"\x1b[1;35m>uit? \x1b[0m"
title = until(prompt)
render("title", title[title.index(b"\r\n") + 2:])  # after the RIP query
time.sleep(0.1); os.write(master, b"r")
render("wall", until(b"< ENTER >\x1b[0m"))
time.sleep(0.1); os.write(master, b"\r")
until(prompt)
time.sleep(0.1); os.write(master, b"a")
render("compose", until(b"\x1b[1;37m  \x1b[0m"))
os.write(master, b"\r")
time.sleep(0.2); os.write(master, b"q")
proc.wait(timeout=10)
shutil.rmtree(door)
