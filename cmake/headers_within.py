#!/usr/bin/env python3
"""Which headers include, by their own includes and those of the headers they reach, every one
of a set of headers: such a header may be compiled alone after a precompiled header of that set,
as including those first changes nothing for a header that includes them anyway.

headers_within.py <tree> <system include folders, ';'-separated> --set=<a|b|…>… -- <header>…
Prints "<k> <header>" for each header given (its path in the tree) whose includes reach every
name of a set, k the index of the first such set, from 0. The tree's own headers are followed by
their paths in the tree or beside the including file; the system folders' headers (the
toolkit's) are followed too, by the names given to them. A set names a header of the standard
library or the toolkit as it is included, and one of the tree by its path in the tree, however
it is included. A name counts wherever it is included, under a condition or not: the sets name
only headers that the tree includes without conditions.
"""
import functools
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def main():
    tree = os.path.realpath(sys.argv[1])
    system = [d for d in sys.argv[2].split(";") if d]
    rest = sys.argv[3:]
    split = rest.index("--")
    sets = [set(a[len("--set="):].split("|")) for a in rest[:split]]
    headers = rest[split + 1:]
    reached = {}

    # Each file read and each name resolved once, though many headers reach them.
    @functools.lru_cache(maxsize=None)
    def includes(path):
        try:
            with open(path, encoding="utf-8", errors="replace") as f:
                return INCLUDE.findall(f.read())
        except OSError:
            return []

    @functools.lru_cache(maxsize=None)
    def resolve(kind, name, beside):
        candidates = []
        if kind == '"':
            candidates += [os.path.join(beside, name), os.path.join(tree, name)]
        candidates += [os.path.join(folder, name) for folder in system]
        for candidate in candidates:
            if os.path.isfile(candidate):
                return os.path.realpath(candidate)
        return None

    def names(path):
        # Every name included from path on, iteratively: the toolkit's headers nest deeply.
        if path in reached:
            return reached[path]
        seen = {path}
        found = set()
        pending = [path]
        while pending:
            current = pending.pop()
            if current in reached and current != path:
                found |= reached[current]
                continue
            for kind, name in includes(current):
                found.add(name)
                target = resolve(kind, name, os.path.dirname(current))
                if target and target.startswith(tree + os.sep):
                    found.add(os.path.relpath(target, tree))
                if target and target not in seen:
                    seen.add(target)
                    pending.append(target)
        reached[path] = found
        return found

    for header in headers:
        path = os.path.realpath(os.path.join(tree, header))
        reaches = names(path)
        for index, needed in enumerate(sets):
            if needed <= reaches:
                print(index, header)
                break


if __name__ == "__main__":
    main()
