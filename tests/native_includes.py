#!/usr/bin/env python3
"""Refuses includes in a loop among the native sources.

Two loops are refused: a file that reaches itself through its includes, and
two source files of one library that each include the other's header. The
second loop passes the compiler, which sees each file on its own, yet leaves
neither piece readable without the other; the piece both need goes in a file
of its own, or one of the two takes the direction.

A header is the one that `#include "..."` names: beside the including file,
or `include/<library>/...` of the library the path starts with.
"""
import re
import sys
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def read_includes(src):
    files = {}
    for path in sorted(src.rglob("*")):
        if path.suffix in (".c", ".cpp", ".h"):
            files[path.relative_to(src)] = INCLUDE.findall(path.read_text(errors="replace"))
    graph = {}
    for path, names in files.items():
        targets = set()
        for name in names:
            for candidate in (path.parent / name, Path(name.split("/")[0]) / "include" / name):
                if candidate in files:
                    targets.add(candidate)
                    break
        graph[path] = targets
    return graph


def unit(path):
    """The library and the name a source shares with its own header."""
    parts = list(path.with_suffix("").parts)
    library = parts[0]
    if len(parts) > 2 and parts[1] == "include" and parts[2] == library:
        parts = parts[2:]
    return library, "/".join(parts[1:])


def file_loops(graph):
    loops, state = [], {}

    def visit(path, trail):
        state[path] = "open"
        for target in sorted(graph[path]):
            if state.get(target) == "open":
                loops.append(trail[trail.index(target) :] + [target])
            elif target not in state:
                visit(target, trail + [target])
        state[path] = "done"

    for path in graph:
        if path not in state:
            visit(path, [path])
    return [" -> ".join(map(str, loop)) for loop in loops]


def two_way_pairs(graph):
    sources = {unit(p) for p in graph if p.suffix in (".c", ".cpp")}
    reads = {}
    for path, targets in graph.items():
        if path.suffix not in (".c", ".cpp"):
            continue
        for target in targets:
            a, b = unit(path), unit(target)
            if a != b and a[0] == b[0] and b in sources:
                reads.setdefault(a, set()).add(b)
    return [
        f"{a[0]}: {a[1]} <-> {b[1]}"
        for a in sorted(reads)
        for b in sorted(reads[a])
        if a < b and a in reads.get(b, ())
    ]


def main():
    graph = read_includes(Path(sys.argv[1]))
    faults = file_loops(graph) + two_way_pairs(graph)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
