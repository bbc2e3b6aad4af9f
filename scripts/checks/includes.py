#!/usr/bin/env python3
"""Fails on an include that runs against the folder order written in docs/architecture.md.

A file in src/<folder>/ may include its own folder and the folders below it, never one above. The order
is the indented line after the "Folder order" heading of docs/architecture.md, lowest first.
"""
import pathlib
import re
import sys

root = pathlib.Path(__file__).resolve().parents[2]
doc = (root / "docs" / "architecture.md").read_text().splitlines()
try:
    start = next(i for i, line in enumerate(doc) if line.strip() == "## Folder order")
    order_line = next(line for line in doc[start + 1:] if line.startswith("    "))
except StopIteration:
    sys.exit("docs/architecture.md has no \"## Folder order\" section with an indented list")
order = [word for word in re.split(r"[\s<]+", order_line) if word]
rank = {folder: i for i, folder in enumerate(order)}

problems = []
for path in sorted((root / "src").rglob("*")):
    if path.suffix not in (".h", ".cpp"):
        continue
    folder = path.relative_to(root / "src").parts[0]
    if folder not in rank:
        problems.append(f"{path.relative_to(root)}: folder '{folder}' is not in the folder order")
        continue
    for number, line in enumerate(path.read_text().splitlines(), 1):
        match = re.match(r'\s*#\s*include\s+"([a-z]+)/', line)
        if not match or match.group(1) not in rank:
            continue
        target = match.group(1)
        if rank[target] > rank[folder]:
            problems.append(f"{path.relative_to(root)}:{number}: {folder}/ includes {target}/, which is above it")

for folder in rank:
    if not (root / "src" / folder).is_dir():
        problems.append(f"docs/architecture.md lists '{folder}', which does not exist")

if problems:
    print("\n".join(problems), file=sys.stderr)
    sys.exit(1)
