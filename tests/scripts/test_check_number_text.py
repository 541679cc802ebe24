"""The number-text check finds the calls that follow the C library's locale,
and only those."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "check_number_text.py")


def run(source):
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "core"))
        with open(os.path.join(root, "core", "a.cpp"), "w", encoding="utf-8") as f:
            f.write(source)
        r = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        return r.returncode, r.stdout


class CheckNumberText(unittest.TestCase):
    def test_locale_calls_are_found(self):
        for line in ['double d = std::stod(t);', 'x = atof(s);', 'sscanf(s, "%d", &i);', 'a.as_double();',
                     'std::snprintf(b, 40, "%.16e", v);', 'fprintf(stderr, "%9.3f\\n", t);', 'v = strtod(p, &e);']:
            with self.subTest(line=line):
                code, out = run("void f() { " + line + " }\n")
                self.assertEqual(code, 1, out)
                self.assertIn("a.cpp:1:", out)

    def test_locale_free_calls_pass(self):
        for line in ['std::from_chars(b, e, v);', 'printf("%d inputs\\n", n);', 'QString::asprintf("%.4f", v);',
                     'QString::number(v);', '// std::stod would follow the locale', 'std::to_chars(b, e, v);']:
            with self.subTest(line=line):
                code, out = run("void f() { " + line + " }\n")
                self.assertEqual(code, 0, out)


if __name__ == "__main__":
    unittest.main()
