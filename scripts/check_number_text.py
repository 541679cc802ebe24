#!/usr/bin/env python3
"""Finds conversions between numbers and text that follow the C library's
locale: the program's start takes that locale from the environment, and a
comma locale then puts its separator among the digits ("0.2-" for 0.3) or
refuses "0.5". Numbers go through std::to_chars/from_chars, core/TextFormat
or Qt's own (QString::number, QLocale::c()) instead.

Found: the C library's readers (strtod, atof, sscanf, std::stod, ...),
pugixml's as_double/as_float and its set_value of a double or float, a
printf-family call whose format writes a floating-point number (however many
lines the call spans), std::to_string of a double or float, and the switches
that make a locale the stream default (std::locale::global, .imbue). Each
file is read as a whole: comments are cut by the language's rules, so a "//"
inside a string is no comment, and nothing inside a comment or a string
literal counts as a call. Whether an argument is a double or a float is
judged from the file's own declarations, a floating literal or cast, and the
names of functions declared to return one anywhere under the root.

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
# Switches of the default locale of streams and of the C library's readers.
LOCALE_SWITCHES = re.compile(r"(\blocale::global|(?:\.|->)\s*imbue)\s*\(")
# printf-family calls whose format writes a floating-point number (Qt's own
# QString::asprintf formats without the C library).
PRINTF = re.compile(r"(?<!QString::)(?<![.>])\b(?:std::)?(printf|fprintf|sprintf|snprintf|vsnprintf|vfprintf|vprintf|"
                    r"asprintf|vasprintf)\s*\(")
FLOAT_SPEC = re.compile(r"%[-+ #0']*(?:\d+|\*)?(?:\.(?:\d+|\*))?[lLhqjzt]*[eEfFgGaA]")
# Calls whose text depends on the argument's type: a double or a float goes
# through the C library's locale, an integer does not.
TYPED = re.compile(r"(\bstd::to_string|\bto_string|(?:\.|->)\s*set_value)\s*\(")

FLOAT_TYPES = r"(?:long\s+double|double|float|qreal|QRectF|QPointF|QSizeF|QLineF)"
# An argument that is already text: a string literal or a string's characters.
TEXT_RESULT = re.compile(r'"|(?:\.|->)\s*(?:c_str|data|constData)\s*\(\s*\)\s*$')
FLOAT_FUNCTION = re.compile(r"\b" + FLOAT_TYPES + r"\s*[&*]?\s+(?:\w+::)*([A-Za-z_]\w*)\s*\(")
FLOAT_LITERAL = re.compile(r"(?<![\w.])(?:\d+\.\d*|\.\d+|\d+(?=[eE][-+]?\d))(?:[eE][-+]?\d+)?[fFlL]?(?!\w)")
FLOAT_WORD = re.compile(r"\b(?:double|float|qreal)\b")
INTEGER_CAST = re.compile(r"^\s*(?:static_cast\s*<\s*(?:(?:unsigned|signed|long|short|int|char|std::size_t|size_t|"
                          r"std::u?int\d+_t|u?int\d+_t|q(?:u)?int\d+)\s*)+>|q?[Rr]ound\w*|std::l?l?round|"
                          r"(?:int|long|unsigned)\s*)\(")
IDENT = re.compile(r"[A-Za-z_]\w*")
STRING = re.compile(r'"[^"\n]*"')


def blank(text, start, end, keep):
    """Text[start:end] with every character but newlines (and, when keep, the
    kept ones) turned into spaces, so offsets and line numbers stay."""
    return "".join(c if c == "\n" or c in keep else " " for c in text[start:end])


def split_code(text):
    """Two copies of the file: `code` without comments, and `bare` without
    comments and without the contents of string and character literals."""
    code, bare = [], []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            code.append(blank(text, i, end, ""))
            bare.append(blank(text, i, end, ""))
            i = end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            code.append(blank(text, i, end, ""))
            bare.append(blank(text, i, end, ""))
            i = end
        elif c == "R" and text.startswith('"', i + 1) and not re.match(r"\w", text[i - 1:i] or " "):
            m = re.match(r'R"([^ ()\\\t\n]{0,16})\(', text[i:])
            if not m:
                code.append(c)
                bare.append(c)
                i += 1
                continue
            close = ")" + m.group(1) + '"'
            end = text.find(close, i + m.end())
            end = n if end < 0 else end + len(close)
            code.append(text[i:end])
            bare.append('"' + blank(text, i + 1, end - 1, "") + '"')
            i = end
        elif c == '"' or (c == "'" and not digit_separator(text, i)):
            end = i + 1
            while end < n and text[end] != c and text[end] != "\n":
                end += 2 if text[end] == "\\" else 1
            end = min(end + 1, n)
            code.append(text[i:end])
            bare.append(c + blank(text, i + 1, end - 1, "") + text[end - 1:end] if end - i >= 2 else text[i:end])
            i = end
        else:
            code.append(c)
            bare.append(c)
            i += 1
    return "".join(code), "".join(bare)


def digit_separator(text, at):
    """True for the ' in 1'000'000."""
    start = at
    while start > 0 and (text[start - 1].isalnum() or text[start - 1] in "_.'"):
        start -= 1
    return start < at and text[start].isdigit()


def call_end(bare, open_paren):
    """Offset just past the parenthesis that closes the one at open_paren."""
    depth = 0
    for i in range(open_paren, len(bare)):
        if bare[i] == "(":
            depth += 1
        elif bare[i] == ")":
            depth -= 1
            if depth == 0:
                return i + 1
    return len(bare)


NOT_TYPES = {"return", "case", "else", "delete", "new", "throw", "co_return", "co_yield", "goto", "sizeof", "do",
             "typename", "class", "struct", "using", "operator", "const", "constexpr", "static", "auto"}


def declared_floating(bare, name, before):
    """Whether the last declaration of `name` before offset `before` gives it
    a floating type (`double x`, `const QRectF& r`, `std::optional<double> f`,
    `float a, b`); a name declared otherwise, or not at all, is no double."""
    decl = re.compile(r"([A-Za-z_][\w:]*(?:\s*<[^;(){}<>]*(?:<[^;(){}<>]*>[^;(){}<>]*)*>)?)\s*[&*]*\s*"
                      r"(?:[A-Za-z_]\w*\s*(?:=[^;(){},]*)?,\s*)*\b" + re.escape(name)
                      + r"\s*(?=[=;,)\[{:]|\((?!\s*\)))")
    last = None
    for m in decl.finditer(bare, 0, before):
        words = IDENT.findall(m.group(1))
        if words and words[0] not in NOT_TYPES:
            last = m
    return last is not None and re.search(r"\b" + FLOAT_TYPES + r"\b", last.group(1)) is not None


def is_floating(bare, start, end, functions):
    argument = bare[start:end]
    if INTEGER_CAST.match(argument) or TEXT_RESULT.search(argument):
        return False
    if FLOAT_LITERAL.search(argument) or FLOAT_WORD.search(argument):
        return True
    for m in IDENT.finditer(argument):
        called = argument[m.end():].lstrip().startswith("(")
        member = re.search(r"(?:\.|->)\s*$", argument[:m.start()]) is not None
        if called and m.group(0) in functions:
            return True
        if not called and not member and declared_floating(bare, m.group(0), start):
            return True
    return False


def findings(path, text, functions=frozenset()):
    code, bare = split_code(text)
    lines = text.splitlines()
    functions = set(functions) | set(FLOAT_FUNCTION.findall(bare))
    found = []

    def report(at, what):
        number = bare.count("\n", 0, at) + 1
        found.append((number, f"{path}:{number}: {what} follows the C library's locale: "
                              f"{lines[number - 1].strip() if number <= len(lines) else ''}"))

    for m in CALLS.finditer(bare):
        report(m.start(), m.group(1))
    for m in LOCALE_SWITCHES.finditer(bare):
        report(m.start(), re.sub(r"\s+", "", m.group(1)).lstrip(".->"))
    for m in PRINTF.finditer(bare):
        end = call_end(bare, m.end() - 1)
        literals = [code[s.start():s.end()] for s in STRING.finditer(bare, m.end(), end)]
        if any(FLOAT_SPEC.search(s) for s in literals):
            report(m.start(), f"{m.group(1)} with a floating-point format")
    for m in TYPED.finditer(bare):
        end = call_end(bare, m.end() - 1)
        if is_floating(bare, m.end(), end - 1, functions):
            what = re.sub(r"\s+", "", m.group(1)).lstrip(".->")
            report(m.start(), f"{what} of a double or float")
    return [line for _, line in sorted(found, key=lambda f: f[0])]


def sources(root):
    for folder in FOLDERS:
        for base, _, names in os.walk(os.path.join(root, folder)):
            for name in sorted(names):
                if name.endswith(SUFFIXES):
                    yield os.path.join(base, name)


def read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root = argv[1]
    files = argv[2:] or list(sources(root))
    # Functions that return a double or a float, wherever they are declared.
    functions = set()
    for path in sources(root):
        # Only capitalised names (ours): size(), x() and value() mean too many things.
        functions |= {f for f in FLOAT_FUNCTION.findall(split_code(read(path))[1]) if f[:1].isupper()}
    found = []
    for path in files:
        found += findings(os.path.relpath(path, root), read(path), functions)
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
