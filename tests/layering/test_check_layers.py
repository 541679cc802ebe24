"""The include check finds upward includes, window headers in headless code,
simulator leaks and cycles, and passes a tree that keeps its layers."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "scripts"))
import check_layers  # noqa: E402

LAYERS = """# folder|uses|window uses
@headless|core hart controls app|
@ui|controls app|
core||
hart|core|
controls|core hart|
app|core hart controls|controls
"""


def make_tree(files):
    root = tempfile.mkdtemp()
    with open(os.path.join(root, "layers.txt"), "w") as f:
        f.write(LAYERS)
    for rel, text in files.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)
    return root


class CheckLayers(unittest.TestCase):
    def problems(self, files):
        root = make_tree(files)
        return check_layers.check(os.path.join(root, "layers.txt"), root)

    def test_a_tree_that_keeps_its_layers_passes(self):
        self.assertEqual(self.problems({
            "core/A.h": "",
            "hart/B.h": '#include "core/A.h"\n',
            "controls/EditView.h": '#include "hart/B.h"\n#include "controls/Rules.h"\n',
            "controls/Rules.h": '#include "core/A.h"\n',
            "app/MainForm.cpp": '#include "controls/EditView.h"\n#include "app/Settings.h"\n',
            "app/Settings.h": '#include "hart/B.h"\n',
            "app/main.cpp": '#include "app/MainForm.h"\n',
            "sim/Peer.cpp": '#include "core/HARTDeviceCodes.h"\n#include "sim/Peer.h"\n',
        }), [])

    def test_each_kind_of_violation_is_named(self):
        found = self.problems({
            "core/A.h": '#include "hart/B.h"\n',
            "hart/B.h": '#include "core/A.h"\n#include "controls/EditView.h"\n',
            "controls/Rules.cpp": '#include "app/Settings.h"\n',
            "controls/EditView.cpp": '#include "app/MainForm.h"\n',
            "sim/Peer.cpp": '#include "hart/B.h"\n',
            "app/Settings.h": "",
            "app/MainForm.h": "",
        })
        text = "\n".join(found)
        self.assertIn("core/A.h: core/ may not use hart/ (hart/B.h)", text)
        self.assertIn("hart/B.h: headless code includes the window header controls/EditView.h", text)
        self.assertIn("controls/Rules.cpp: controls/ may not use app/", text)
        self.assertIn("controls/EditView.cpp: the controls windows may not use the app windows", text)
        self.assertIn("sim/Peer.cpp: the simulator includes hart/B.h", text)
        self.assertIn("include cycle between folders: core -> hart -> core", text)


if __name__ == "__main__":
    unittest.main()
