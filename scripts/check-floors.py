#!/usr/bin/env python3
"""Fails when a source file includes a header of a higher floor, or when two
files include each other, directly or through others.

Usage: check-floors.py [SOURCE_DIR]   (default: the project's src/)
"""
import os
import re
import sys

# Bottom to top. A file may include its own floor and the floors below it.
# io/ and log/ share a floor: the endings write the activity log and the
# failure handler speaks through the output; no loop may come of it.
# tool/ is a program of its own beside the door, at main.cpp's level.
FLOORS = [
    ["platform", "screens"],
    ["state"],
    ["io", "log"],
    ["wall"],
    ["call"],
    ["main.cpp", "tool"],
]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def FloorOf(relative):
    folder = relative.split("/")[0]
    for level, folders in enumerate(FLOORS):
        if folder in folders:
            return level
    return None


def UnitOf(relative):
    # A header and its source are one unit: Output.h and Output.cpp.
    return os.path.splitext(relative)[0]


def Check(source):
    faults = []
    edges = {}
    for top, _, names in os.walk(source):
        for name in sorted(names):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(top, name)
            relative = os.path.relpath(path, source).replace(os.sep, "/")
            own = FloorOf(relative)
            if own is None:
                faults.append(f"{relative}: its folder stands on no floor")
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for included in INCLUDE.findall(text):
                if not os.path.exists(os.path.join(source, included)):
                    continue  # a test's or a system's header
                floor = FloorOf(included)
                if floor is None or floor > own:
                    faults.append(f"{relative}: includes {included} from a higher floor")
                if UnitOf(included) != UnitOf(relative):
                    edges.setdefault(UnitOf(relative), set()).add(UnitOf(included))
    faults += Loops(edges)
    return faults


def Loops(edges):
    faults, state = [], {}

    def Visit(unit, trail):
        state[unit] = "open"
        for next_unit in sorted(edges.get(unit, ())):
            if state.get(next_unit) == "open":
                loop = trail[trail.index(next_unit):] + [next_unit]
                faults.append("include loop: " + " -> ".join(loop))
            elif next_unit not in state:
                Visit(next_unit, trail + [next_unit])
        state[unit] = "done"

    for unit in sorted(edges):
        if unit not in state:
            Visit(unit, [unit])
    return faults


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    source = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "src")
    faults = Check(source)
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
