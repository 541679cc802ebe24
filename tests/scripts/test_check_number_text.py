"""The number-text check finds the calls that follow the C library's locale,
and only those."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "check_number_text.py")


def run(source, others=None):
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "core"))
        for name, text in {"a.cpp": source, **(others or {})}.items():
            with open(os.path.join(root, "core", name), "w", encoding="utf-8") as f:
                f.write(text)
        r = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        return r.returncode, r.stdout


# (what, source, the line the finding names). Each source is a whole file.
FOUND = [
    ("std::stod", "void f() { double d = std::stod(t); }\n", 1),
    ("atof", "void f() { x = atof(s); }\n", 1),
    ("sscanf", 'void f() { sscanf(s, "%d", &i); }\n', 1),
    ("pugixml as_double", "void f() { a.as_double(); }\n", 1),
    ("snprintf %e", 'void f() { std::snprintf(b, 40, "%.16e", v); }\n', 1),
    ("fprintf %f", 'void f() { fprintf(stderr, "%9.3f\\n", t); }\n', 1),
    ("strtod", "void f() { v = strtod(p, &e); }\n", 1),
    ("set_value(double)", "void f(pugi::xml_attribute a, double v)\n{\n    a.set_value(v);\n}\n", 3),
    ("set_value(float)", 'void f(pugi::xml_node n)\n{\n    const float level = 2.5f;\n'
                         '    n.append_attribute("L").set_value(level);\n}\n', 4),
    ("set_value of a floating literal", "void f(pugi::xml_attribute a) { a.set_value(0.5); }\n", 1),
    ("std::locale::global", 'void f() { std::locale::global(std::locale("")); }\n', 1),
    (".imbue", 'void f(std::ostream& out) { out.imbue(std::locale("de_DE.UTF-8")); }\n', 1),
    ("std::to_string(double)", "std::string f(double level) { return std::to_string(level); }\n", 1),
    ("std::to_string(float)", "void f()\n{\n    float x = 1, y = 2;\n    s = std::to_string(y * 2);\n}\n", 4),
    ("std::to_string of a call returning double",
     "double Level();\nvoid f(const T* item) { s = std::to_string(item->Level()); }\n", 2),
    ("snprintf, format on the next line", 'void f(double v)\n{\n    std::snprintf(buf, sizeof buf,\n'
                                          '                  "%.3f", v);\n}\n', 3),
    ("a call after \"//\" in a string", 'void f() { const char* u = "http://x"; double d = atof(s); }\n', 1),
    ("to_string after \"//\" in a string", 'void f(double v) { s = "a//b" + std::to_string(v); }\n', 1),
    ("a call after \"/*\" in a string", 'void f() { s = "/*"; d = atof(t); }\n', 1),
    ("a call after a digit separator", "void f() { int n = 1'000; d = atof(t); }\n", 1),
    ("a call after a block comment", "void f() { /* a */ d = strtod(t, nullptr); }\n", 1),
    ("sscanf_s", 'void f() { sscanf_s(s, "%lf", &v); }\n', 1),
    ("scanf", 'void f() { scanf("%lf", &v); }\n', 1),
    ("wcstod", "void f() { v = std::wcstod(w, nullptr); }\n", 1),
    ("a format held in a macro", '#define FLOAT_FMT "%.2f"\nvoid f(double v) { printf(FLOAT_FMT, v); }\n', 2),
    ("a split literal", 'void f(double v) { printf("%.2" "f\\n", v); }\n', 1),
    ("a positional format", 'void f(double v) { printf("%1$.2f\\n", v); }\n', 1),
    ("a format held in a variable", 'void f(double v)\n{\n    const char* fm = "%f";\n    printf(fm, v);\n}\n', 4),
    ("swprintf", 'void f(double v) { swprintf(w, 20, L"%f", v); }\n', 1),
    ("std::to_wstring(double)", "std::wstring f(double v) { return std::to_wstring(v); }\n", 1),
    ("std::to_string of an auto double", "void f()\n{\n    auto x = 2.5;\n    s = std::to_string(x);\n}\n", 4),
    ("std::to_string of a float const", "void f()\n{\n    float const c = 1;\n    s = std::to_string(c);\n}\n", 4),
    ("std::to_string of a double member",
     "struct P { double level; };\nvoid f(const P& p) { s = std::to_string(p.level); }\n", 2),
    ("pugixml attribute given a double", "void f(pugi::xml_attribute attr, double v)\n{\n    attr = v;\n}\n", 3),
    ("a call after a prefixed raw string", 'void f() { s = u8R"(a"b//)"; d = strtod(t, nullptr); }\n', 1),
]

PASSING = [
    ("std::from_chars", "void f() { std::from_chars(b, e, v); }\n"),
    ("printf %d", 'void f() { printf("%d inputs\\n", n); }\n'),
    ("QString::asprintf", 'void f() { QString::asprintf("%.4f", v); }\n'),
    ("QString::asprintf over two lines", 'void f(double v)\n{\n    s = QString::asprintf(\n        "%.4f", v);\n}\n'),
    ("QString::number", "void f() { QString::number(v); }\n"),
    ("a comment", "void f() { } // std::stod would follow the locale\n"),
    ("a block comment", "/* atof(s) and\n   printf(\"%f\", v) */\nvoid f() { }\n"),
    ("a name in a string", 'void f() { s = "never atof( or std::to_string(0.5)"; }\n'),
    ("std::to_chars", "void f() { std::to_chars(b, e, v); }\n"),
    ("std::to_string(int)", "void f() { int n = 3; s = std::to_string(n); }\n"),
    ("std::to_string of a size", "void f(double v) { s = std::to_string(list.size()); }\n"),
    ("std::to_string of a rounded double", "void f(double v) { s = std::to_string(static_cast<int>(v)); }\n"),
    ("a name declared double elsewhere, int here",
     "void f(double value) { }\nvoid g(int value) { s = std::to_string(value); }\n"),
    ("set_value of text", "void f(pugi::xml_attribute a, double v) { a.set_value(Text(v).c_str()); }\n"),
    ("set_value(int)", "void f(pugi::xml_attribute a, int count) { a.set_value(count); }\n"),
    ("%d after a double", 'void f(double v) { printf("%d\\n", static_cast<int>(v)); }\n'),
    ("a locale only asked", "void f() { QLocale l = QLocale::system(); }\n"),
    ("%% before a letter", 'void f(int n) { printf("%d%% error\\n", n); }\n'),
    ("%% before a space and f", 'void f(int n) { printf("50%% faster %d\\n", n); }\n'),
    ("std::to_string of a vector of doubles' size",
     "void f(const std::vector<double>& vals) { s = std::to_string(vals.size()); }\n"),
    ("pugixml attribute given text", "void f(pugi::xml_attribute attr, double v) { attr = Text(v).c_str(); }\n"),
    ("a double assigned beside an attribute",
     "void f(pugi::xml_attribute a) { }\nvoid g(double v) { double a = v; a = v * 2; }\n"),
    ("an integer format held in a macro", '#define COUNT_FMT "%d"\nvoid f(int n) { printf(COUNT_FMT, n); }\n'),
]


class CheckNumberText(unittest.TestCase):
    def test_locale_calls_are_found(self):
        for what, source, line in FOUND:
            with self.subTest(what):
                code, out = run(source)
                self.assertEqual(code, 1, out)
                self.assertEqual(out.count("\n"), 1, out)
                self.assertIn(f"a.cpp:{line}:", out)

    def test_locale_free_calls_pass(self):
        for what, source in PASSING:
            with self.subTest(what):
                code, out = run(source)
                self.assertEqual(code, 0, out)

    def test_a_function_returning_double_is_known_from_another_file(self):
        code, out = run("void f(const T& t) { s = std::to_string(t.Level()); }\n",
                        {"t.h": "struct T { double Level() const; };\n"})
        self.assertEqual(code, 1, out)
        self.assertIn("a.cpp:1:", out)

    def test_each_finding_names_its_line(self):
        source = ("void f(double v)\n{\n    std::snprintf(b, 9, \"%d\", n);\n    x = atof(s); // atof\n"
                  "    std::snprintf(b, 9,\n        \"%g\", v);\n}\n")
        code, out = run(source)
        self.assertEqual(code, 1, out)
        self.assertEqual([line.split(":")[1] for line in out.splitlines()], ["4", "5"], out)


if __name__ == "__main__":
    unittest.main()
