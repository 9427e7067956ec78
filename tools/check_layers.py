#!/usr/bin/env python3
"""The layer gate: fails when a source file includes a header of a folder
above its own in the layer list (the foreach in the top CMakeLists.txt,
lowest first; docs/architecture.md "Layers"). Tests count as their folder's
code. Run by ./run test before the tests; ./tools/check_layers.py [ROOT]."""

import pathlib
import re
import sys

# Known exceptions: pairs of (the including folder, the included header)
# that hold for the folder's unit tests (*_test.cc) only. None today; a pair
# added here is a debt to pay, named in its commit.
KNOWN_EXCEPTIONS = set()

SOURCES = (".cc", ".h")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def layer_list(root):
    """The folders of the top CMakeLists.txt's layer loop, lowest first."""
    text = (root / "CMakeLists.txt").read_text()
    loop = re.search(r"foreach\(dir\s+(.*?)\)", text, re.S)
    if not loop:
        sys.exit("check_layers: no layer list (foreach(dir ...)) in CMakeLists.txt")
    return loop.group(1).split()


def folder_of(path, layers):
    """The layer a path (relative to the root) is in: the longest folder of
    the list it starts with, or None."""
    best = None
    for folder in layers:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def violations(root, layers):
    rank = {folder: i for i, folder in enumerate(layers)}
    for folder in layers:
        for source in sorted((root / folder).rglob("*")):
            if source.suffix not in SOURCES or not source.is_file():
                continue
            own = folder_of(source.relative_to(root).as_posix(), layers)
            if own != folder:  # a folder of a deeper layer: visited as its own
                continue
            for number, line in enumerate(source.read_text(errors="replace").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                header = match.group(1)
                theirs = folder_of(header, layers)
                if theirs is None or rank[theirs] <= rank[own]:
                    continue
                if source.name.endswith("_test.cc") and (own, header) in KNOWN_EXCEPTIONS:
                    continue
                yield (f"{source.relative_to(root).as_posix()}:{number}: {own} includes "
                       f"{header} of {theirs}, a layer above it")


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    layers = layer_list(root)
    found = list(violations(root, layers))
    for line in found:
        print(line)
    if found:
        print(f"check_layers: {len(found)} include(s) against the layer order "
              f"(lowest first: {' '.join(layers)})")
        return 1
    print(f"check_layers: the includes of {len(layers)} layers keep their order")
    return 0


if __name__ == "__main__":
    sys.exit(main())
