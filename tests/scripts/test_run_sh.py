"""scripts/run.sh, run in a copy of the repository with stand-ins for the
installer, cmake, the simulator and the program: a failing build stops with
a message and starts nothing; a demo line that does not come up stops too."""
import os
import shutil
import stat
import subprocess
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
RUN_SH = os.path.join(HERE, "..", "..", "scripts", "run.sh")

FAKE_CMAKE = """#!/bin/sh
# Fails a build that names the target in FAIL_TARGET; otherwise "builds".
for a in "$@"; do
  if [ -n "$FAIL_TARGET" ] && [ "$a" = "$FAIL_TARGET" ]; then
    echo "fake compiler: error in $a" >&2
    exit 1
  fi
done
exit 0
"""

FAKE_PROGRAM = """#!/bin/sh
echo started >> "$STARTED_LOG"
"""

# Makes the link at once, as the real simulator does, unless told not to.
FAKE_SIM = """#!/bin/sh
[ -n "$SIM_FAILS" ] && { echo "fake sim: cannot open a pseudo-terminal" >&2; exit 1; }
while [ $# -gt 0 ]; do
  [ "$1" = "--link" ] && ln -sf /dev/null "$2"
  shift
done
exec sleep 30
"""


def write_exec(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)


class RunSh(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.root, True)
        os.makedirs(os.path.join(self.root, "scripts"))
        shutil.copy(RUN_SH, os.path.join(self.root, "scripts", "run.sh"))
        write_exec(os.path.join(self.root, "scripts", "install-deps.sh"), "#!/bin/sh\nexit 0\n")
        self.bin = os.path.join(self.root, "bin")
        write_exec(os.path.join(self.bin, "cmake"), FAKE_CMAKE)
        write_exec(os.path.join(self.root, "build", "app", "tarvo2"), FAKE_PROGRAM)
        write_exec(os.path.join(self.root, "build", "sim", "tarvo2-sim"), FAKE_SIM)
        self.started = os.path.join(self.root, "started.log")
        self.runtime = os.path.join(self.root, "run")
        os.makedirs(self.runtime)

    def run_script(self, *args, **env):
        e = dict(os.environ)
        e.update({"PATH": self.bin + os.pathsep + e["PATH"], "STARTED_LOG": self.started,
                  "XDG_RUNTIME_DIR": self.runtime})
        e.update(env)
        return subprocess.run(["bash", os.path.join(self.root, "scripts", "run.sh"), *args],
                              env=e, capture_output=True, text=True, timeout=120)

    def program_started(self):
        return os.path.exists(self.started)

    def test_a_failed_build_is_said_and_nothing_starts(self):
        for args, target in ((("--demo",), "tarvo2-sim"), (("--demo",), "tarvo2"), ((), "tarvo2")):
            with self.subTest(args=args, failing=target):
                if os.path.exists(self.started):
                    os.remove(self.started)
                r = self.run_script(*args, FAIL_TARGET=target)
                self.assertNotEqual(r.returncode, 0)
                self.assertIn("fake compiler: error in " + target, r.stderr)
                # The message names the target that failed, and only it.
                self.assertIn("error: the build of " + target + " failed", r.stderr)
                self.assertFalse(self.program_started())

    def test_a_demo_line_that_does_not_start_is_said_and_nothing_starts(self):
        r = self.run_script("--demo", SIM_FAILS="1")
        self.assertNotEqual(r.returncode, 0)
        self.assertIn("cannot open a pseudo-terminal", r.stderr)
        self.assertIn("simulated line did not start", r.stderr)
        self.assertFalse(self.program_started())

    def test_the_demo_starts_the_program_beside_its_line(self):
        r = self.run_script("--demo")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("Simulated HART line on " + os.path.join(self.runtime, "tarvo2-demo-line"), r.stdout)
        self.assertTrue(self.program_started())


if __name__ == "__main__":
    unittest.main()
