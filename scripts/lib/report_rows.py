# The item rows of a balance report by groups, printed (`pdftotext -layout` on the input) or
# saved (the HTML file on the input, with --html): each begins with its number, its asset's ID
# and its GUS symbol, then its opening value, and ends with its count, 1. Prints how many rows
# there are and how many distinct IDs they hold. A total row (a group's number, then its sums) is
# not one: it ends with the group's count.
import html.parser
import re
import sys

row = re.compile(r"^\s*[1-9]\d{0,2}(?:[ \u00a0]\d{3})*\s+(\d+)\s+\d{3}\s+"
                 r"(?:0|[1-9]\d{0,2}(?:[ \u00a0]\d{3})*),\d\d\s.*\s1$")
rows = 0
ids = set()


def take(line):
    global rows
    match = row.match(line.rstrip())
    if match:
        rows += 1
        ids.add(match.group(1))


class TableRows(html.parser.HTMLParser):
    """A table row's cells, their text's spaces made one, joined by spaces: a printed line."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.cells = None
        self.cell = None

    def handle_starttag(self, tag, attrs):
        if tag == "tr":
            self.cells = []
        elif tag in ("td", "th") and self.cells is not None:
            self.cell = []

    def handle_endtag(self, tag):
        if tag in ("td", "th") and self.cell is not None:
            self.cells.append(" ".join("".join(self.cell).split()))
            self.cell = None
        elif tag == "tr" and self.cells is not None:
            take(" ".join(self.cells))
            self.cells = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell.append(data)


if sys.argv[1:] == ["--html"]:
    parser = TableRows()
    stream = open(sys.stdin.fileno(), encoding="utf-8", closefd=False)
    while block := stream.read(1 << 20):
        parser.feed(block)
    parser.close()
else:
    for line in sys.stdin:
        take(line)
print(rows, len(ids))
