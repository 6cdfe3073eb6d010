#!/usr/bin/env python3
"""Which precompiled set a header compiled alone gets (cmake/headers_within.py): only a set that
its own includes reach whole, or the check would hide a missing include."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake",
                      "headers_within.py")

# A small tree and a toolkit folder beside it: path -> text.
TREE = {
    "tree/room/direct.h": "#include <string>\n#include <vector>\n",
    "tree/room/through.h": '#include "other/both.h"\n',
    "tree/other/both.h": "#pragma once\n#include <vector>\n#include <string>\n",
    "tree/room/beside.h": '#include "neighbour.h"\n',
    "tree/room/neighbour.h": "#include <string>\n",
    "tree/room/vector_only.h": "#include <vector>\nstd::string missing();\n",
    "tree/room/toolkit.h": "#include <kit/window.h>\n",
    "system/kit/window.h": '#include "kit/string.h"\n',
    "system/kit/string.h": "#include <string>\n",
    "tree/room/cycle_a.h": '#include "room/cycle_b.h"\n#include <string>\n',
    "tree/room/cycle_b.h": '#include "room/cycle_a.h"\n',
    "tree/room/unknown.h": '#include "not/there.h"\n',
}


class HeadersWithin(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory()
        for path, text in TREE.items():
            full = os.path.join(self.work.name, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(text)

    def tearDown(self):
        self.work.cleanup()

    def chosen(self, sets, headers):
        out = subprocess.run(
            [sys.executable, SCRIPT, os.path.join(self.work.name, "tree"),
             os.path.join(self.work.name, "system")] + ["--set=" + s for s in sets] + ["--"] +
            headers, check=True, capture_output=True, text=True).stdout
        return dict(reversed(line.split(" ", 1)) for line in out.splitlines())

    def assertChosen(self, sets, cases):
        """Each (header, index of its set or None) of the cases, the sets given."""
        chosen = self.chosen(sets, [header for header, _ in cases])
        for header, expected in cases:
            with self.subTest(header=header):
                self.assertEqual(chosen.get(header), expected)

    def test_each_header_gets_the_first_set_its_includes_reach_whole(self):
        sets = ["kit/window.h|string", "string|vector", "string"]
        cases = [
            # header, the set it gets (index), or None for none
            ("room/direct.h", "1"),
            ("room/through.h", "1"),  # through a header of the tree, by its path in the tree
            ("room/beside.h", "2"),  # through a header beside it
            ("room/toolkit.h", "0"),  # through the toolkit's own headers
            ("room/vector_only.h", None),  # uses a string it never includes: no set hides that
            ("room/cycle_a.h", "2"),  # headers including each other end the scan
            ("room/unknown.h", None),  # an include found nowhere reaches nothing
        ]
        self.assertChosen(sets, cases)

    def test_a_set_names_a_header_of_the_tree_by_its_path(self):
        sets = ["room/neighbour.h|string", "other/both.h|string", "string"]
        cases = [
            ("room/beside.h", "0"),  # included beside it, as "neighbour.h"
            ("room/through.h", "1"),  # included by its path in the tree
            ("room/neighbour.h", "2"),  # never before itself
            ("room/direct.h", "2"),  # reaches the set's other headers, not its header
        ]
        self.assertChosen(sets, cases)

    def test_a_header_reaching_no_set_is_not_named(self):
        self.assertEqual(self.chosen(["string|functional"], ["room/direct.h"]), {})


if __name__ == "__main__":
    unittest.main()
