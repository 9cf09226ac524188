#!/usr/bin/env python3
"""Fails when a workstation folder includes a header of a folder above it.

The folders are layers, lowest first; each may include its own headers and those of the layers below.
A subfolder is a layer of its own (labels/designer is a window, labels is not)."""
import pathlib
import re
import sys

LAYERS = ["data", "labels", "station", "scalelink", "widgets", "labels/designer", "packing", "views", "admin",
          "shell"]

root = pathlib.Path(sys.argv[1])
rank = {layer: index for index, layer in enumerate(LAYERS)}
include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def layer_of(relative_path):
    folder = str(relative_path.parent)
    return folder if folder in rank else None


faults = []
for source in sorted(root.rglob("*")):
    if source.suffix not in (".h", ".cpp") or not source.is_file():
        continue
    relative = source.relative_to(root)
    own = layer_of(relative)
    if own is None:
        faults.append(f"{relative}: folder {relative.parent} has no place in the layer list")
        continue
    for header in include.findall(source.read_text(encoding="utf-8")):
        used = layer_of(pathlib.Path(header)) if "/" in header else own
        if used is not None and rank[used] > rank[own]:
            faults.append(f"{relative}: includes {header} from {used}, a layer above {own}")

print("\n".join(faults) if faults else "every include points to the same or a lower layer")
sys.exit(1 if faults else 0)
