"""The documents' name check finds a name in backticks that the code lacks,
and leaves alone what the code has and what is no code name."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "check_doc_names.py")

CODE = {
    "core/TextLines.h": "class TTextLines {\npublic:\n    static bool StopsInNumberUnended(const TLine& line);\n};\n",
    "hart/BaseHARTNetwork.h": "class TBaseHARTNetwork : public TComponent {\n    void SetWindowFactory(F* f);\n};\n",
    "hart/HARTNetwork.h": "class THARTNetwork : public TBaseHARTNetwork {\n};\n",
    "devices/Rules.cpp": "void ZorTakeReportedParams() {}\nconst char* key = \"Only_be_start_once\";\n",
    "devices/Other.h": "class TOther;\nvoid SetDeviceValue();\n",
    "tests/app/integration/Road.cpp": "int x;\n",
}


def run(text):
    with tempfile.TemporaryDirectory() as root:
        for name, body in {**CODE, "docs/ARCHITECTURE.md": text}.items():
            os.makedirs(os.path.dirname(os.path.join(root, name)), exist_ok=True)
            with open(os.path.join(root, name), "w", encoding="utf-8") as f:
                f.write(body)
        r = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        return r.returncode, r.stdout


# (what, the document's line, the name reported or None when all is there)
CASES = [
    ("a function the code has", "read by `ZorTakeReportedParams`.", None),
    ("a removed function", "kept by `ZorKeepPendingValues`.", "ZorKeepPendingValues"),
    ("a member the class has", "(`TTextLines::StopsInNumberUnended`)", None),
    ("a member no file has", "(`TTextLines::CutInNumber`)", "CutInNumber"),
    ("a member of another class", "(`TTextLines::SetDeviceValue`)", "TTextLines::SetDeviceValue"),
    ("a member only forward-declared beside", "(`TOther::SetDeviceValue`)", "TOther::SetDeviceValue"),
    ("a member of the base class", "(`THARTNetwork::SetWindowFactory`)", None),
    ("a settings key", "`Only_be_start_once=0` in the section", None),
    ("a file", "`core/TextLines.h` reads lines", None),
    ("a file by its stem", "`core/TextLines` reads lines", None),
    ("a folder under any folder", "`integration/` with the simulator", None),
    ("a missing file", "`core/TextLine.h` reads lines", "core/TextLine.h"),
    ("a window library", "`hart_ui` shows", None),
    ("a CMake option", "`cmake -DZorTakeReportedParams=0`", None),
    ("a path with a placeholder", "`tests/<folder>/`", None),
    ("a plain word and a value", "`allo` and `PATH=tqm719` and `17,5`", None),
    ("a name in a code block", "```\nZorGone()\n```", None),
]


class CheckDocNames(unittest.TestCase):
    def test_cases(self):
        for what, text, name in CASES:
            with self.subTest(what):
                code, out = run("# Doc\n\n" + text + "\n")
                if name is None:
                    self.assertEqual(code, 0, out)
                else:
                    self.assertEqual(code, 1, out)
                    self.assertIn(f"docs/ARCHITECTURE.md:3: `{name}` is named", out)


if __name__ == "__main__":
    unittest.main()
