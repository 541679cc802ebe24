#!/usr/bin/env python3
"""Lists the names in backticks in the repository's documents (README.md,
sim/README.md, docs/*.md) that the code no longer has: a class, function,
enumerator, settings key or file the text names in `...` and that no source,
build or script file holds.

usage: check_doc_names.py <source root>
Prints one line per missing name (document:line: name) and exits 1 when there
is any.

A code name is a word with an inner capital (TTextLines, SetDeviceValue), an
underscore (ff_Count, Only_be_start_once) or a part of a qualified name
(TTextLines::StopsInNumberUnended: both parts); each must stand as a whole word
in some file of the code, and a qualified name written so in the code or its member named in a file
that declares its owner. A path (core/TextFormat, tests/common/ShownTexts.h)
must name a file or folder, or the start of a file's name. Plain words, values
(`PATH=tqm719`, `17,5`) and paths with placeholders (`tests/<folder>/`) are
left alone."""
import os
import re
import sys

DOCUMENTS = ["README.md", "sim/README.md", "docs/ARCHITECTURE.md", "docs/USER-GUIDE.md"]
DOCUMENT_GLOBS = ["docs"]
SKIP_DIRS = {".git", ".ci", "docs", "fuzz/corpus", "tests/data"}
CODE_EXT = (".h", ".cpp", ".py", ".sh", ".cmake", ".txt", ".json", ".xml", ".in", ".ts")
SPAN = re.compile(r"`([^`\n]+)`")
WORD = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
PATH = re.compile(r"^[A-Za-z0-9_.\-]+(/[A-Za-z0-9_.\-]*)+$")


def is_code_name(word):
    if len(word) < 3:
        return False
    inner_capital = re.search(r"[a-z0-9][A-Z]", word) is not None
    underscore = "_" in word.strip("_")
    return inner_capital or underscore


def documents(root):
    found = [d for d in DOCUMENTS if os.path.isfile(os.path.join(root, d))]
    for folder in DOCUMENT_GLOBS:
        base = os.path.join(root, folder)
        if os.path.isdir(base):
            for name in sorted(os.listdir(base)):
                rel = f"{folder}/{name}"
                if name.endswith(".md") and rel not in found:
                    found.append(rel)
    return found


def code_files(root):
    for here, dirs, files in os.walk(root):
        rel_here = os.path.relpath(here, root).replace(os.sep, "/")
        dirs[:] = [d for d in dirs
                   if not d.startswith("build") and (d if rel_here == "." else f"{rel_here}/{d}") not in SKIP_DIRS
                   and d not in (".git",)]
        for name in files:
            if name.endswith(CODE_EXT) or name == "CMakeLists.txt":
                yield os.path.join(here, name)


QUALIFIED = re.compile(r"\b([A-Za-z_][A-Za-z0-9_]*)::([A-Za-z_][A-Za-z0-9_]*)")
# A definition, not a forward declaration.
DECLARED = re.compile(r"\b(?:class|struct|namespace|enum class|enum)\s+([A-Za-z_][A-Za-z0-9_]*)\s*(?:final\s*)?[:{]")
DERIVED = re.compile(r"\b(?:class|struct)\s+([A-Za-z_][A-Za-z0-9_]*)\s*(?:final\s*)?:\s*([^{;]*)\{")


class Code:
    def __init__(self, root):
        self.words = {}  # word -> the indexes of the files that hold it
        self.declares = {}  # class, struct, namespace or enum -> the files that declare it
        self.qualified = set()  # Owner::Member as some file writes it
        self.bases = {}  # class -> the classes it derives from
        self.names = []
        for path in code_files(root):
            self.names.append(os.path.relpath(path, root).replace(os.sep, "/"))
            index = len(self.names) - 1
            try:
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
            except OSError:
                continue
            for word in set(WORD.findall(text)):
                self.words.setdefault(word, set()).add(index)
            for owner in set(DECLARED.findall(text)):
                self.declares.setdefault(owner, set()).add(index)
            self.qualified.update(QUALIFIED.findall(text))
            for derived, bases in DERIVED.findall(text):
                self.bases.setdefault(derived, set()).update(
                    b for b in WORD.findall(bases) if b not in ("public", "protected", "private", "virtual"))

    def has_member(self, owner, member, seen=None):
        # Written Owner::Member somewhere, or named in a file that declares Owner
        # or one of the classes it derives from.
        seen = seen if seen is not None else set()
        if owner in seen:
            return False
        seen.add(owner)
        if (owner, member) in self.qualified or self.declares.get(owner, set()) & self.words.get(member, set()):
            return True
        return any(self.has_member(base, member, seen) for base in self.bases.get(owner, ()))


def path_exists(root, text, names):
    text = text.rstrip("/")
    if os.path.exists(os.path.join(root, text)):
        return True
    # core/TextFormat names core/TextFormat.h and .cpp; integration/ the folder
    # of that name under any folder.
    return any(("/" + n).startswith(("/" + text + ".", "/" + text + "/")) or ("/" + text + "/") in ("/" + n)
               for n in names)


def library_name(root, word):
    # The window libraries are named after their folders: comm_ui is tarvo_comm_ui.
    return word.endswith("_ui") and os.path.isdir(os.path.join(root, word[:-3]))


def missing_names(root):
    code = Code(root)
    words, names = code.words, code.names
    missing = []
    checked = 0
    for doc in documents(root):
        with open(os.path.join(root, doc), encoding="utf-8") as f:
            lines = f.read().split("\n")
        in_block = False
        for number, line in enumerate(lines, 1):
            if line.lstrip().startswith("```"):
                in_block = not in_block
                continue
            if in_block:
                continue
            for span in SPAN.findall(line):
                span = span.strip()
                if "<" in span or "…" in span or "..." in span:
                    continue
                if span.startswith(("/", "~", "./build", "build/", "$")) or " " in span and "/" in span:
                    continue
                if PATH.match(span) and not re.match(r"^\d", span):
                    if not path_exists(root, span, names):
                        missing.append((doc, number, span))
                    continue
                # A compiler or CMake option: -DTARVO_UNITY_BATCH names TARVO_UNITY_BATCH.
                span = re.sub(r"(^|\s)-D", r"\1", span)
                for word in WORD.findall(span):
                    if is_code_name(word) and not library_name(root, word):
                        checked += 1
                        if word not in words:
                            missing.append((doc, number, word))
                # Owner::Member: the member of that owner, not of another.
                for owner, member in QUALIFIED.findall(span):
                    if owner in words and member in words and not code.has_member(owner, member):
                        missing.append((doc, number, f"{owner}::{member}"))
    return missing, checked


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    missing, checked = missing_names(argv[1])
    for doc, number, name in missing:
        print(f"{doc}:{number}: `{name}` is named but no file of the code has it")
    print(f"{checked} code names in the documents checked, {len(missing)} missing from the code")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
