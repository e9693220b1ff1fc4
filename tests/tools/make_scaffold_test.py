#!/usr/bin/env python3
"""tools/make_scaffold.py as a writer runs it: it never writes over a story,
and what it writes is a whole data folder that `lumitera check` passes.

Each run works on a copy of the tool beside a copy of the committed data, so
that a tool that wrote over its default folder would spoil only the copy.

    make_scaffold_test.py --tool tools/make_scaffold.py --data data --lumitera build/default/lumitera
"""

import argparse
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

ARGS = None
STORY = [f"Bun0{n}.txt" for n in range(1, 5)] + ["Sentaku.tsv"]


def snapshot(folder):
    return {p.relative_to(folder).as_posix(): p.read_bytes()
            for p in sorted(folder.rglob("*")) if p.is_file()}


class MakeScaffold(unittest.TestCase):
    def setUp(self):
        self.root = pathlib.Path(tempfile.mkdtemp(prefix="lumitera-scaffold-"))
        (self.root / "tools").mkdir()
        self.tool = self.root / "tools" / "make_scaffold.py"
        shutil.copy(ARGS.tool, self.tool)
        self.data = self.root / "data"
        shutil.copytree(ARGS.data, self.data)
        self.story = snapshot(self.data)

    def tearDown(self):
        shutil.rmtree(self.root)

    def scaffold(self, *args):
        return subprocess.run([sys.executable, str(self.tool), *args], cwd=self.root,
                              capture_output=True, text=True, timeout=60)

    def check(self, folder):
        return subprocess.run([ARGS.lumitera, "check", "--data", str(folder)],
                              capture_output=True, text=True, timeout=60)

    def test_refuses_to_run_without_a_folder_to_write(self):
        run = self.scaffold()
        self.assertEqual(run.returncode, 2, run.stderr)
        self.assertIn("--out", run.stderr)
        self.assertEqual(snapshot(self.data), self.story, "the story was written over")

    def test_refuses_a_folder_that_holds_a_story(self):
        for out in (self.data, pathlib.Path("data")):
            with self.subTest(out=str(out)):
                run = self.scaffold("--out", str(out))
                self.assertEqual(run.returncode, 2, run.stderr)
                self.assertIn("holds a story", run.stderr)
                self.assertIn("--force", run.stderr)
                self.assertEqual(snapshot(self.data), self.story)
        # One story file is enough to refuse.
        other = self.root / "other"
        other.mkdir()
        (other / "Sentaku.tsv").write_text("mine\n", encoding="utf-8")
        self.assertEqual(self.scaffold("--out", str(other)).returncode, 2)
        self.assertEqual((other / "Sentaku.tsv").read_text(encoding="utf-8"), "mine\n")

    def test_writes_a_whole_data_folder_that_the_check_passes(self):
        out = self.root / "fixture" / "data"
        run = self.scaffold("--out", str(out))
        self.assertEqual(run.returncode, 0, run.stderr)
        written = snapshot(out)
        for name in STORY + ["Bun01.branch.json", "Bun04.cues.json", "layouts/Main.json",
                             "layouts/Result.json"]:
            self.assertIn(name, written)
        for name in STORY:
            self.assertNotEqual(written[name], self.story[name], f"{name} is the story's own")
        checked = self.check(out)
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
        # The same tables give the same bytes, over the first run with --force.
        again = self.scaffold("--out", str(out), "--force")
        self.assertEqual(again.returncode, 0, again.stderr)
        self.assertEqual(snapshot(out), written)

    def test_force_writes_over_a_story(self):
        run = self.scaffold("--out", str(self.data), "--force")
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertNotEqual(snapshot(self.data)["Bun01.txt"], self.story["Bun01.txt"])
        checked = self.check(self.data)
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--data", required=True)
    parser.add_argument("--lumitera", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest])
