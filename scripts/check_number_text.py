#!/usr/bin/env python3
"""Finds conversions between numbers and text that follow the C library's
locale: the program's start takes that locale from the environment, and a
comma locale then puts its separator among the digits ("0.2-" for 0.3) or
refuses "0.5". Numbers go through std::to_chars/from_chars, core/TextFormat
or Qt's own (QString::number, QLocale::c()) instead.

Found: the C library's readers (strtod, wcstod, atof, the scanf family with
its _s and wide forms, std::stod, ...), pugixml's as_double/as_float, its
set_value of a double or float and an attribute or text assigned one, a
printf-family call (narrow or wide) whose format writes a floating-point
number (however many lines the call spans; positional conversions, literals
split in parts, and formats held in a macro or a variable alike; "%%" writes
no number), std::to_string and std::to_wstring of a double or float, and the
switches that make a locale the stream default (std::locale::global, .imbue).
Each file is read as a whole: comments are cut by the language's rules, so a
"//" inside a string (raw or prefixed ones too) is no comment, and nothing
inside a comment or a string literal counts as a call. Whether an argument is
a double or a float is judged from the file's own declarations (an `auto`
one by its initialiser, a member by its declaration; a member call on an
object says nothing of the object's element type), a floating literal or
cast, and the names of functions declared to return one anywhere under the
root.

usage: check_number_text.py <source root> [file ...]
Without files, every C++ source under the root's folders is read. Prints one
line per finding and exits 1 when there is any."""
import functools
import os
import re
import sys

FOLDERS = ["core", "tables", "comm", "hart", "devices", "files", "controls", "windows", "echomap", "app",
           "sim", "bench", "fuzz", "tests"]
SUFFIXES = (".cpp", ".h", ".hpp", ".cc")

# Calls that read or write numbers through the C library's locale.
CALLS = re.compile(r"\b(?:std::)?(strtod|strtof|strtold|wcstod|wcstof|wcstold|atof|_wtof|"
                   r"v?f?w?scanf(?:_s)?|v?sw?scanf(?:_s)?|stod|stof|stold|as_double|as_float)\s*\(")
# Switches of the default locale of streams and of the C library's readers.
LOCALE_SWITCHES = re.compile(r"(\blocale::global|(?:\.|->)\s*imbue)\s*\(")
# printf-family calls whose format writes a floating-point number (Qt's own
# QString::asprintf formats without the C library).
PRINTF = re.compile(r"(?<!QString::)(?<![.>])\b(?:std::)?(v?[fs]?w?printf(?:_s)?|v?snw?printf(?:_s)?|v?asprintf)\s*\(")
# One conversion of a format ("%%" writes a percent sign), positional ("%1$.2f") or not.
FORMAT_ITEM = re.compile(r"%%|%(?:\d+\$)?[-+ #0']*(?:\d+|\*(?:\d+\$)?)?(?:\.(?:\d+|\*(?:\d+\$)?)?)?"
                         r"[lLhqjzt]*([A-Za-z])")
# Calls whose text depends on the argument's type: a double or a float goes
# through the C library's locale, an integer does not.
TYPED = re.compile(r"(\b(?:std::)?to_w?string|(?:\.|->)\s*set_value|(?:\.|->)\s*text\s*\(\s*\)\s*\.\s*set)\s*\(")
# pugixml's attribute (or text) given a number by assignment: `attr = v`, `n.append_attribute("a") = v`.
PUGI_OBJECT = re.compile(r"\b(?:pugi::)?xml_(?:attribute|text)\s*[&*]?\s*([A-Za-z_]\w*)")
PUGI_ASSIGNED = re.compile(r"(?:(?:\.|->)\s*(?:append_|prepend_)?attribute\s*\([^;()]*\)|(?:\.|->)\s*text\s*\(\s*\)"
                           r"|(?<![\w.>])([A-Za-z_]\w*))\s*=(?!=)")
# A name that holds a format: `#define FMT "%.2f"`, `const char* fm = "%f";`, `char fm[] = "%f"`.
FORMAT_MACRO = re.compile(r"^[ \t]*#[ \t]*define[ \t]+([A-Za-z_]\w*)[ \t]+((?:[^\n]|\\\n)*)", re.M)
FORMAT_VARIABLE = re.compile(r"\b([A-Za-z_]\w*)\s*(?:\[\s*\w*\s*\])?\s*(?:=\s*|\{\s*|\(\s*)(?=(?:[uUL]|u8)?R?\")")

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
# String literals that follow each other with only space between are one literal.
ADJACENT_STRINGS = re.compile(r'"[^"\n]*"(?:\s*(?:[uUL]|u8)?R?"[^"\n]*")*')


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
        elif c == "R" and text.startswith('"', i + 1) and re.search(r"(?:^|\W)(?:u8|[uUL])?$", text[max(0, i - 3):i]):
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
             "typename", "class", "struct", "using", "operator", "const", "constexpr", "static"}
QUALIFIERS = r"(?:const|constexpr|static|volatile|inline|thread_local|mutable)"


@functools.lru_cache(maxsize=None)
def declaration_pattern(name):
    return re.compile(r"(?<![\w:])((?:" + QUALIFIERS + r"\s+)*[A-Za-z_][\w:]*"
                      r"(?:\s*<[^;(){}<>]*(?:<[^;(){}<>]*>[^;(){}<>]*)*>)?(?:\s+(?:const|volatile)\b)*)\s*[&*]*\s*"
                      r"(?:[A-Za-z_]\w*\s*(?:=[^;(){},]*)?,\s*)*\b" + re.escape(name)
                      + r"\s*(?=[=;,)\[{:]|\((?!\s*\)))")


def declaration(bare, name, before):
    """The last declaration of `name` before offset `before` (`double x`,
    `const QRectF& r`, `std::optional<double> f`, `float a, b`, `float const c`,
    `auto d = 2.5`): its type's words and where its initialiser starts (None
    without one); None when there is no declaration."""
    if name not in bare:
        return None
    decl = declaration_pattern(name)
    last = None
    for m in decl.finditer(bare, 0, before):
        words = [w for w in IDENT.findall(m.group(1)) if not re.fullmatch(QUALIFIERS, w)]
        if words and words[0] not in NOT_TYPES:
            last = (m, words)
    if last is None:
        return None
    m, words = last
    init = re.match(r"\s*[={]\s*", bare[m.end():])
    return words, (m.end() + init.end() if init else None)


def declared_floating(bare, name, before, functions=frozenset(), depth=0):
    """Whether `name`, as last declared before offset `before`, is a double or
    a float; an `auto` name is what its initialiser is."""
    found = declaration(bare, name, before)
    if found is None:
        return False
    words, init = found
    if words == ["auto"]:
        if init is None or depth > 4:
            return False
        end = re.compile(r"[;}]").search(bare, init)
        return is_floating(bare, init, end.start() if end else len(bare), functions, depth + 1)
    return re.search(r"\b" + FLOAT_TYPES + r"\b", " ".join(words)) is not None


def pugi_declared(bare, name, before):
    found = declaration(bare, name, before)
    return found is not None and found[0][-1] in ("xml_attribute", "xml_text")


def is_floating(bare, start, end, functions, depth=0):
    argument = bare[start:end]
    if INTEGER_CAST.match(argument) or TEXT_RESULT.search(argument):
        return False
    if FLOAT_LITERAL.search(argument) or FLOAT_WORD.search(argument):
        return True
    for m in IDENT.finditer(argument):
        after = argument[m.end():].lstrip()
        called = after.startswith("(")
        member = re.search(r"(?:\.|->)\s*$", argument[:m.start()]) is not None
        # `vals.size()`: what a member gives is not the object's element type.
        owner = re.match(r"(?:\.|->)", after) is not None
        if called and m.group(0) in functions:
            return True
        if not called and not owner and declared_floating(bare, m.group(0), start if not member else len(bare),
                                                          functions, depth):
            return True
    return False


def format_text(code, bare, start, end):
    """The text of the string literals in [start, end), each run of literals
    that follow each other (`"%.2" "f"`) joined into one."""
    texts = []
    for run in ADJACENT_STRINGS.finditer(bare, start, end):
        texts.append("".join(code[s.start() + 1:s.end() - 1] for s in STRING.finditer(bare, run.start(), run.end())))
    return texts


def writes_float(text):
    return any(m.group(1) and m.group(1) in "eEfFgGaA" for m in FORMAT_ITEM.finditer(text))


def float_format_macros(code, bare):
    """Macros whose text writes a floating-point number."""
    return {m.group(1) for m in FORMAT_MACRO.finditer(code)
            if any(writes_float(t) for t in format_text(code, bare, m.start(2), m.end(2)))}


def float_format_variables(code, bare):
    """Names given a literal that writes a floating-point number."""
    names = set()
    for m in FORMAT_VARIABLE.finditer(bare):
        run = ADJACENT_STRINGS.match(bare, bare.index('"', m.end()))
        if run and any(writes_float(t) for t in format_text(code, bare, run.start(), run.end())):
            names.add(m.group(1))
    return names


def expression_end(bare, start):
    """Offset of the ';', ',' or closing bracket that ends the expression at start."""
    depth = 0
    for i in range(start, len(bare)):
        if bare[i] in "([{":
            depth += 1
        elif bare[i] in ")]}":
            if depth == 0:
                return i
            depth -= 1
        elif bare[i] in ";," and depth == 0:
            return i
    return len(bare)


def findings(path, text, functions=frozenset(), formats=frozenset()):
    code, bare = split_code(text)
    lines = text.splitlines()
    functions = set(functions) | set(FLOAT_FUNCTION.findall(bare))
    formats = set(formats) | float_format_macros(code, bare) | float_format_variables(code, bare)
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
        named = {w for w in IDENT.findall(bare[m.end():end]) if w in formats}
        if named or any(writes_float(t) for t in format_text(code, bare, m.end(), end)):
            report(m.start(), f"{m.group(1)} with a floating-point format")
    for m in TYPED.finditer(bare):
        end = call_end(bare, m.end() - 1)
        if is_floating(bare, m.end(), end - 1, functions):
            what = re.sub(r"\s+", "", m.group(1)).lstrip(".->")
            report(m.start(), f"{what} of a double or float")
    pugi_objects = set(PUGI_OBJECT.findall(bare))
    for m in PUGI_ASSIGNED.finditer(bare):
        if m.group(1) and (m.group(1) not in pugi_objects or not pugi_declared(bare, m.group(1), m.end())):
            continue
        if is_floating(bare, m.end(), expression_end(bare, m.end()), functions):
            report(m.start(), "pugixml assignment of a double or float")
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
    # Functions that return a double or a float and format macros, wherever they are declared.
    functions, formats = set(), set()
    for path in sources(root):
        code, bare = split_code(read(path))
        # Only capitalised names (ours): size(), x() and value() mean too many things.
        functions |= {f for f in FLOAT_FUNCTION.findall(bare) if f[:1].isupper()}
        formats |= float_format_macros(code, bare)
    found = []
    for path in files:
        found += findings(os.path.relpath(path, root), read(path), functions, formats)
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
