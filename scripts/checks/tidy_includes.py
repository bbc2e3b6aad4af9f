#!/usr/bin/env python3
"""Puts the project's own includes of each source file into one sorted block.

For a .cpp file whose first include is its own header, that one stays first. Standard headers, other
libraries' headers and the project's headers each form one block, in that order. Files whose include
region holds conditional compilation are left alone. Run with file names, or none for the whole tree.
"""
import pathlib
import re
import sys

root = pathlib.Path(__file__).resolve().parents[2]
INCLUDE = re.compile(r'\s*#\s*include\s+([<"][^>"]+[>"])')


def tidy(path):
    lines = path.read_text().split("\n")
    first = last = None
    for i, line in enumerate(lines):
        if INCLUDE.match(line):
            first = i if first is None else first
            last = i
        elif first is not None and line.strip() and not line.strip().startswith("//"):
            if not INCLUDE.match(line):
                break
    if first is None:
        return False
    region = lines[first:last + 1]
    if any(l.strip().startswith("#") and not INCLUDE.match(l) for l in region):
        return False
    if any(l.strip() and not INCLUDE.match(l) for l in region):
        return False  # comments inside the includes: keep the author's grouping
    names = [INCLUDE.match(l).group(1) for l in region if INCLUDE.match(l)]
    own = None
    if path.suffix == ".cpp" and names and names[0].startswith('"'):
        stem = names[0].strip('"').rsplit("/", 1)[-1].rsplit(".", 1)[0]
        if stem == path.stem or path.stem.startswith(stem):
            own = names.pop(0)
    system = sorted({n for n in names if n.startswith("<") and "/" not in n and not n.endswith('.h>')
                     and not n.endswith('.hpp>')})
    other = sorted({n for n in names if n.startswith("<")} - set(system))
    project = sorted({n for n in names if n.startswith('"')})
    blocks = []
    if own:
        blocks.append([f"#include {own}"])
    for group in (system, other, project):
        if group:
            blocks.append([f"#include {n}" for n in group])
    new_region = []
    for b in blocks:
        if new_region:
            new_region.append("")
        new_region.extend(b)
    if new_region == region:
        return False
    lines[first:last + 1] = new_region
    path.write_text("\n".join(lines))
    return True


files = [pathlib.Path(a) for a in sys.argv[1:]] or [
    p for p in (root / "src").rglob("*") if p.suffix in (".h", ".cpp")] + [
    p for p in (root / "tests").rglob("*") if p.suffix in (".h", ".cpp")] + [
    p for p in (root / "bench").rglob("*") if p.suffix in (".h", ".cpp")]
changed = [str(p) for p in files if tidy(p)]
print("\n".join(changed))
