#!/usr/bin/env python3
"""Checks that the folders depend downwards only.

Reads every #include "..." of the non-test sources and every
target_link_libraries line of the CMake files, finds the folder the named
header or target lives in, and reports each reference that goes up a layer.
Exit code 1 when there is one. Tests are left out: a test may use a fixture
from anywhere (the OPC daemon, say).
"""

import os
import re
import sys

# Lower numbers are lower layers; a folder may use its own layer and below.
LAYERS = [
    ("platform", 0),
    ("sxmoi", 0),
    ("processdata", 1),
    ("core", 2),
    ("shell", 3),
    ("packages", 3),
    ("app", 4),
    ("tools", 4),
    ("bench", 4),
    ("examples", 4),
]
# platform and sxmoi share the bottom layer but must not reach each other's
# callers; within the bottom, platform may use sxmoi's types and back.
SOURCE_EXT = (".h", ".hpp", ".cpp", ".c")
SKIP_DIRS = {"build", ".git", "tests", "docs"}


def layer_of(rel):
    top = rel.split("/", 1)[0]
    for name, rank in LAYERS:
        if top == name:
            return name, rank
    return None, None


def walk(root):
    for base, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if d not in SKIP_DIRS and not d.startswith("build")]
        for f in files:
            yield os.path.relpath(os.path.join(base, f), root)


def main(root):
    files = list(walk(root))
    headers = {}
    for rel in files:
        if rel.endswith((".h", ".hpp")):
            headers.setdefault(os.path.basename(rel), []).append(rel)

    targets = {}
    define = re.compile(r"^\s*(?:add_library|scopix_package|add_executable)\(\s*([\w-]+)", re.M)
    cmake_files = [rel for rel in files if os.path.basename(rel) == "CMakeLists.txt"]
    for rel in cmake_files:
        with open(os.path.join(root, rel), encoding="utf-8") as f:
            for name in define.findall(f.read()):
                targets[name] = rel

    faults = []

    def check(rel, what, found):
        _, rank = layer_of(rel)
        if rank is None or not found:
            return
        # Acceptable when any place the name may come from is not above.
        ranks = [layer_of(p)[1] for p in found]
        ranks = [r for r in ranks if r is not None]
        if ranks and min(ranks) > rank:
            faults.append(f"{rel}: {what} ({', '.join(found)})")

    include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
    for rel in files:
        if not rel.endswith(SOURCE_EXT):
            continue
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            text = f.read()
        here = os.path.dirname(rel)
        for name in include.findall(text):
            if os.path.exists(os.path.join(root, here, name)):
                continue
            check(rel, f'#include "{name}"', headers.get(os.path.basename(name), []))

    link = re.compile(r"target_link_libraries\(\s*([\w-]+)([^)]*)\)", re.S)
    for rel in cmake_files:
        with open(os.path.join(root, rel), encoding="utf-8") as f:
            text = re.sub(r"#[^\n]*", "", f.read())
        for target, args in link.findall(text):
            if target not in targets:
                continue  # a test target
            for name in args.split():
                if name in targets:
                    check(rel, f"{target} links {name}", [targets[name]])

    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} references go up a layer")
        return 1
    print("layer order holds")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
