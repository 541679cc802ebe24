#!/usr/bin/env python3
"""Finds conversions between numbers and text that follow the C library's
locale: the program's start takes that locale from the environment, and a
comma locale then puts its separator among the digits ("0.2-" for 0.3) or
refuses "0.5". Numbers go through std::to_chars/from_chars, core/TextFormat
or Qt's own (QString::number, QLocale::c()) instead.

usage: check_number_text.py <source root> [file ...]
Without files, every C++ source under the root's folders is read. Prints one
line per finding and exits 1 when there is any."""
import os
import re
import sys

FOLDERS = ["core", "tables", "comm", "hart", "devices", "files", "controls", "windows", "echomap", "app",
           "sim", "bench", "fuzz", "tests"]
SUFFIXES = (".cpp", ".h", ".hpp", ".cc")

# Calls that read or write numbers through the C library's locale.
CALLS = re.compile(r"\b(?:std::)?(strtod|strtof|strtold|atof|sscanf|fscanf|vsscanf|stod|stof|stold|"
                   r"as_double|as_float)\s*\(")
# printf-family calls whose format writes a floating-point number (Qt's own
# QString::asprintf formats without the C library).
PRINTF = re.compile(r"(?<!QString::)\b(?:std::)?(printf|fprintf|sprintf|snprintf|vsnprintf|vfprintf|vprintf|asprintf)\s*\(")
FLOAT_SPEC = re.compile(r"%[-+ #0]*(?:\d+|\*)?(?:\.(?:\d+|\*))?[lLhqjzt]*[eEfFgGaA]")
COMMENT = re.compile(r"//.*$")


def findings(path, text):
    out = []
    for number, line in enumerate(text.splitlines(), 1):
        code = COMMENT.sub("", line)
        m = CALLS.search(code)
        if m:
            out.append(f"{path}:{number}: {m.group(1)} follows the C library's locale: {line.strip()}")
        m = PRINTF.search(code)
        if m and FLOAT_SPEC.search(code):
            out.append(f"{path}:{number}: {m.group(1)} with a floating-point format follows the C library's "
                       f"locale: {line.strip()}")
    return out


def sources(root):
    for folder in FOLDERS:
        for base, _, names in os.walk(os.path.join(root, folder)):
            for name in sorted(names):
                if name.endswith(SUFFIXES):
                    yield os.path.join(base, name)


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root = argv[1]
    files = argv[2:] or list(sources(root))
    found = []
    for path in files:
        with open(path, encoding="utf-8", errors="replace") as f:
            found += findings(os.path.relpath(path, root), f.read())
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
