#!/usr/bin/env python3
"""Prints, NUL-separated, what clang-tidy reads of a configured unity tree: its unity batches of
src/, devserver/ and tools/ (the layer checks' batches compile the same sources again and are left
out), then a line "--", then the tracked sources that no batch includes. Fails when a tracked source
is in neither, so the lint can never quietly read less than every source.
    tools/tidy/sources.py <tree> <source dir> <tracked source>..."""
import json
import os
import re
import sys

tree, root, tracked = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3:]
entries = [e["file"] for e in json.load(open(os.path.join(tree, "compile_commands.json")))]
ours = tuple(os.path.join(tree, d) + os.sep for d in ("src", "devserver", "tools"))
batches = [f for f in entries if f.startswith(ours) and "/Unity/unity_" in f and "_layer_check.dir" not in f]
included = set()
for batch in batches:
    with open(batch, encoding="utf-8") as f:
        included.update(os.path.normpath(p) for p in re.findall(r'^#include "([^"]+)"', f.read(), re.M))
compiled = {os.path.normpath(f) for f in entries}
alone, missing = [], []
for source in tracked:
    path = os.path.normpath(os.path.join(root, source))
    if path in included:
        continue
    (alone if path in compiled else missing).append(path)
if missing:
    sys.exit("tidy: no compile command reads " + ", ".join(missing))
sys.stdout.write("\0".join(batches + ["--"] + alone) + "\0")
