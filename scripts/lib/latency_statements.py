#!/usr/bin/env python3
"""The statements each path of scripts/bench --latency sent, from the server's log.

Reads the bench's path lines (path=… began=… ended=…, epoch seconds) and the server's log
written with log_statement=all and log_line_prefix '%n [%p] ' (epoch milliseconds first), and
prints for the first run of each path the statements logged while it ran, alike statements
(literals and numbers aside) counted together, the most frequent first. The log's times are
whole milliseconds: of two paths run one after the other in one process, a statement sent in
the millisecond between them may be counted with the wrong one.
"""

import re
import sys
from collections import Counter

LOGGED = re.compile(r"^(\d+\.\d+) \[(\d+)\] (?:\S+ )?LOG:  (?:statement|execute [^:]*): (.*)$")


def shape(statement):
    text = re.sub(r"'(?:[^']|'')*'", "'…'", statement)
    text = re.sub(r"\b\d+(?:\.\d+)?\b", "N", text)
    text = re.sub(r"\s+", " ", text).strip()
    # A cursor's name carries a number of its own.
    text = re.sub(r"\bSQL_CUR\w+", "SQL_CUR…", text)
    return text


def statements(log_path):
    found = []
    current = None
    with open(log_path, encoding="utf-8", errors="replace") as log:
        for line in log:
            match = LOGGED.match(line.rstrip("\n"))
            if match:
                current = [float(match.group(1)), match.group(2), match.group(3)]
                found.append(current)
            elif line.startswith("\t") and current is not None:
                current[2] += " " + line.strip()
            else:
                current = None
    return found


def main():
    paths_file, log_file = sys.argv[1], sys.argv[2]
    width = int(sys.argv[3]) if len(sys.argv) > 3 else 150
    logged = statements(log_file)
    seen = set()
    with open(paths_file, encoding="utf-8") as lines:
        for line in lines:
            fields = dict(word.split("=", 1) for word in line.split() if "=" in word)
            path = fields.get("path")
            if not path or "began" not in fields or path in seen:
                continue
            seen.add(path)
            # The log's times are whole milliseconds, cut down.
            began = int(float(fields["began"]) * 1000) / 1000
            ended = float(fields["ended"])
            sent = [s for s in logged if began <= s[0] <= ended]
            counts = Counter(shape(s[2]) for s in sent)
            print(f"{path}: {len(sent)} statements, {fields.get('round_trips', '?')} round trips,"
                  f" {len({s[1] for s in sent})} sessions")
            for text, n in counts.most_common():
                print(f"  {n:4d}  {text[:width]}")
            print()
    return 0


if __name__ == "__main__":
    sys.exit(main())
