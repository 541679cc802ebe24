"""scripts/install-deps.sh with stand-ins for apt-get, dpkg-query, id and
locale on PATH: apt steps wait for a lock another install holds, and a step
that still fails says which one and why."""
import os
import shutil
import subprocess
import tempfile
import unittest

from test_run_sh import write_exec

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "scripts", "install-deps.sh")

# Logs each call; refuses with apt's lock message while LOCKED_CALLS (a count
# in a file) lasts, or fails the way FAIL_INSTALL says.
FAKE_APT = """#!/bin/bash
echo "$*" >> "$APT_LOG"
n=$(cat "$LOCK_FILE" 2>/dev/null || echo 0)
if [ "$n" -gt 0 ]; then
  echo $((n - 1)) > "$LOCK_FILE"
  echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)" >&2
  echo "E: Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend), is another process using it?" >&2
  exit 100
fi
if [ "$1" = install ] && [ -n "$FAIL_INSTALL" ]; then
  echo "E: $FAIL_INSTALL" >&2
  exit 100
fi
exit 0
"""
FAKE_DPKG_QUERY = """#!/bin/sh
[ "$1" = "-W" ] && [ "$3" = "$MISSING" ] && exit 1
printf 'install ok installed'
"""
FAKE_ID = "#!/bin/sh\necho 0\n"
FAKE_LOCALE = "#!/bin/sh\nprintf 'C\\nde_DE.utf8\\nhu_HU.utf8\\nen_US.utf8\\n'\n"


class InstallDeps(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.root, True)
        self.bin = os.path.join(self.root, "bin")
        os.makedirs(self.bin)
        for name, text in (("apt-get", FAKE_APT), ("dpkg-query", FAKE_DPKG_QUERY), ("id", FAKE_ID),
                           ("locale", FAKE_LOCALE)):
            write_exec(os.path.join(self.bin, name), text)
        self.log = os.path.join(self.root, "apt.log")
        self.lock = os.path.join(self.root, "locked")

    def run_script(self, locked_calls=0, wait=300, **env):
        with open(self.lock, "w") as f:
            f.write(str(locked_calls))
        e = dict(os.environ)
        e.update({"PATH": self.bin + os.pathsep + e["PATH"], "APT_LOG": self.log, "LOCK_FILE": self.lock,
                  "MISSING": "libpugixml-dev", "TARVO_APT_LOCK_WAIT": str(wait), "FAIL_INSTALL": ""})
        e.update(env)
        return subprocess.run(["bash", SCRIPT], env=e, capture_output=True, text=True, timeout=120)

    def calls(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log) as f:
            return f.read().splitlines()

    def test_each_apt_step_waits_for_the_lock(self):
        r = self.run_script(locked_calls=2)
        self.assertEqual(r.returncode, 0, r.stderr)
        calls = self.calls()
        self.assertEqual([c.split()[0] for c in calls], ["update", "update", "update", "install"], calls)
        self.assertIn("libpugixml-dev", calls[-1])
        for c in calls:
            self.assertRegex(c, r"-o DPkg::Lock::Timeout=(\d+)$")
            self.assertGreater(int(c.rsplit("=", 1)[1]), 200, c)

    def test_a_failing_step_says_which_and_why(self):
        cases = [
            ("a lock held past the wait", {"locked_calls": 1000, "wait": 2},
             ["reading the package lists (apt-get update) failed", "held apt's lock for more than 2 s",
              "Could not get lock /var/lib/dpkg/lock-frontend", "Run this again once it has finished"]),
            ("a package apt does not know", {"FAIL_INSTALL": "Unable to locate package libpugixml-dev"},
             ["installing libpugixml-dev (apt-get install) failed (apt-get ended with code 100)",
              "Unable to locate package libpugixml-dev"]),
        ]
        for what, args, said in cases:
            with self.subTest(what):
                if os.path.exists(self.log):
                    os.remove(self.log)
                r = self.run_script(**args)
                self.assertNotEqual(r.returncode, 0)
                lines = [l for l in r.stderr.splitlines() if l.startswith("install-deps.sh: ")]
                self.assertEqual(len(lines), 1, r.stderr)
                for text in said:
                    self.assertIn(text, lines[0])

    def test_nothing_missing_runs_no_apt_step(self):
        r = self.run_script(MISSING="none")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(self.calls(), [])


if __name__ == "__main__":
    unittest.main()
