#!/usr/bin/env python3
"""Fails when a source of a module includes a game header from a layer it may not use.

    check-layers.py --module NAME --root SRC_DIR --allow PREFIX... --files FILE...

Every `#include "a/b.h"` of the files must start with one of the allowed prefixes (a folder such
as "config/" or a single header such as "app/Util.h"). System and library headers (<...>) are not
looked at. The build runs this for each module below the game wiring, so an upward include stops
the build with the file, the line and the header named.
"""
import argparse
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--module", required=True)
    parser.add_argument("--root", required=True)
    parser.add_argument("--allow", nargs="+", required=True)
    parser.add_argument("--files", nargs="+", required=True)
    args = parser.parse_args()

    faults = []
    for path in args.files:
        try:
            with open(path, encoding="utf-8") as f:
                lines = f.readlines()
        except OSError as e:
            faults.append(f"{path}: cannot be read ({e})")
            continue
        for number, line in enumerate(lines, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            header = m.group(1)
            if "/" not in header:
                continue  # a header next to the file
            if any(header == a or (a.endswith("/") and header.startswith(a)) for a in args.allow):
                continue
            faults.append(f"{path}:{number}: the {args.module} layer may not include \"{header}\"")
    if faults:
        print("\n".join(faults), file=sys.stderr)
        print(f"{args.module} may include only: {' '.join(args.allow)}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
