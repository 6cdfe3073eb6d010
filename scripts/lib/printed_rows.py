# The item rows of a printed balance report by groups, from `pdftotext -layout`: each begins
# with its number, its asset's ID and its GUS symbol, then its opening value, and ends with its
# count, 1. Prints how many rows there are and how many distinct IDs they hold. A total row (a
# group's number, then its sums) is not one: it ends with the group's count.
import re
import sys

row = re.compile(r"^\s*[1-9]\d{0,2}(?:[ \u00a0]\d{3})*\s+(\d+)\s+\d{3}\s+"
                 r"(?:0|[1-9]\d{0,2}(?:[ \u00a0]\d{3})*),\d\d\s.*\s1$")
rows = 0
ids = set()
for line in sys.stdin:
    match = row.match(line.rstrip())
    if match:
        rows += 1
        ids.add(match.group(1))
print(rows, len(ids))
