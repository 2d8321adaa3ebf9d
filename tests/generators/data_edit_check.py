"""Edits of the generators' data: each case edits one line of a data file in
a scratch copy of the models, runs its family's generators there and
compares what changed with what the edit should change.

    data_edit_check.py SOURCE_TREE SCRATCH CASES...

Each CASES file holds one family's cases (tests/generators/data_edits_*.txt):

    run FOLDER GENERATOR [> OUTPUT]
        a generator of the family, run from FOLDER (from the repository
        root) in the scratch copy, its standard output written to OUTPUT
        (relative to FOLDER) where given; the runs of the file, in order,
        follow every edit
    FILE | LINE | OLD | NEW | EXPECT
        one case: on line LINE of the data file FILE, the one OLD becomes
        NEW (in OLD and NEW, \n is a new line, so NEW may add lines
        before or after LINE, \t a tab, \| a bar; NEW "(no line)" with OLD
        the whole line deletes the line); EXPECT is
          "changes N [MUST]": exactly N generated lines change, each
            removed line holds OLD and each added one NEW (the lines that
            depend on the edited literal, and nothing else moves); MUST,
            where given, is a text one of the added lines holds
          "stores GENERATED: KEY, KEY; GENERATED: KEY": the changed lines
            of each generated file GENERATED (from models/) are exactly the
            stores of the KEYs ("T[874]", "w[931]", "jac[168 + 354 * 101]";
            a table row counts as the store of the temporary it names), and
            no other generated file changes
          "stops WHERE": the generators stop with a message naming WHERE
            ("file:line"), and the tree is as it was
          "says MESSAGE": the generators stop, the last line they write on
            standard error is MESSAGE, and the tree is as it was
        A stop is run as the regeneration runs it (tools/regenerate-models.sh
        with the family's generators as $REGENERATE_ONLY); it shows no
        traceback, and "as it was" is every file under models/, by name and
        content: no generated file rewritten, none left half-written or
        beside its place (.tmp, .partial).

Lines starting with '#' are notes. The interpreter runs the generators
too, so they run with the build's one interpreter: the cases that change
files run each generator in a fork of this process, which has imported
the libraries the family's generators import (sympy) once for all of
them; a fork starts as the interpreter would start the generator (its
folder first on the path, its name as the only argument).
"""
import difflib
import os
import re
import runpy
import shutil
import subprocess
import sys
import tempfile


class Family:
    def __init__(self, path):
        self.path = path
        self.runs = []
        self.cases = []
        with open(path) as f:
            for number, line in enumerate(f, 1):
                line = line.rstrip("\n")
                where = "%s:%d" % (os.path.basename(path), number)
                if not line.strip() or line.startswith("#"):
                    continue
                if line.startswith("run "):
                    words = line.split()
                    output = None
                    if len(words) == 5 and words[3] == ">":
                        output = words[4]
                    elif len(words) != 3:
                        raise SystemExit("%s: not run FOLDER GENERATOR [> OUTPUT]" % where)
                    self.runs.append((words[1], words[2], output))
                    continue
                cells = [unescaped(c.strip()) for c in re.split(r"(?<!\\)\|", line)]
                if len(cells) != 5 or not cells[1].isdigit():
                    raise SystemExit("%s: not FILE | LINE | OLD | NEW | EXPECT" % where)
                self.cases.append((where, cells[0], int(cells[1]), cells[2], cells[3], cells[4]))


def unescaped(cell):
    return re.sub(r"\\(.)", lambda m: {"n": "\n", "t": "\t"}.get(m.group(1), m.group(1)), cell)


SCRIPT = os.path.join("tools", "regenerate-models.sh")


def copy_models(source, scratch):
    if os.path.exists(scratch):
        shutil.rmtree(scratch)
    shutil.copytree(os.path.join(source, "models"), os.path.join(scratch, "models"),
                    ignore=shutil.ignore_patterns("__pycache__"))
    os.makedirs(os.path.join(scratch, "tools"))
    shutil.copy(os.path.join(source, SCRIPT), os.path.join(scratch, SCRIPT))


def tree_files(tree):
    """path (from the tree) -> content of every file under models/."""
    files = {}
    for root, folders, names in os.walk(os.path.join(tree, "models")):
        folders[:] = [f for f in folders if f != "__pycache__"]
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                files[os.path.relpath(path, tree)] = f.read()
    return files


def run_regeneration(family, tree):
    """(ok, standard error) of the family's generators run by the
    regeneration script in tree."""
    env = dict(os.environ, PYTHON=sys.executable,
               REGENERATE_ONLY=" ".join("%s/%s" % (folder, generator) for folder, generator, _ in family.runs))
    done = subprocess.run(["bash", os.path.join(tree, SCRIPT), tree], env=env, capture_output=True, text=True)
    return done.returncode == 0, done.stderr


def generated_files(tree):
    """path (from the tree) -> lines of every file under models/*/generated."""
    files = {}
    models = os.path.join(tree, "models")
    for model in sorted(os.listdir(models)):
        folder = os.path.join(models, model, "generated")
        for root, _, names in os.walk(folder):
            for name in names:
                path = os.path.join(root, name)
                with open(path) as f:
                    files[os.path.relpath(path, tree)] = f.read().split("\n")
    return files


# The libraries a generator may import that take long to import, imported
# here once when a generator of the family imports them.
SLOW_IMPORTS = ("sympy",)


def preload(family, tree):
    for folder, generator, _ in family.runs:
        with open(os.path.join(tree, folder, generator)) as f:
            text = f.read()
        for name in SLOW_IMPORTS:
            if re.search(r"^import %s\b" % name, text, re.M):
                __import__(name)


def run_generator(folder, generator):
    """(exit status, standard output, standard error) of the generator run
    from folder, in a fork of this process."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        sys.stdout.flush()
        sys.stderr.flush()
        pid = os.fork()
        if pid == 0:
            status = 1
            try:
                os.chdir(folder)
                os.dup2(out.fileno(), 1)
                os.dup2(err.fileno(), 2)
                sys.argv, sys.path[0] = [generator], os.path.abspath(folder)
                try:
                    runpy.run_path(os.path.abspath(generator), run_name="__main__")
                    status = 0
                except SystemExit as e:
                    if e.code is None or isinstance(e.code, int):
                        status = e.code or 0
                    else:
                        print(e.code, file=sys.stderr)
                except BaseException:
                    sys.excepthook(*sys.exc_info())
                sys.stdout.flush()
                sys.stderr.flush()
            finally:
                os._exit(status)
        _, wait = os.waitpid(pid, 0)
        out.seek(0)
        err.seek(0)
        return os.waitstatus_to_exitcode(wait), out.read().decode(), err.read().decode()


def run_family(family, tree):
    """(ok, text of the failure) of the family's runs in tree."""
    preload(family, tree)
    for folder, generator, output in family.runs:
        cwd = os.path.join(tree, folder)
        status, stdout, stderr = run_generator(cwd, generator)
        if status != 0:
            return False, stderr
        if output is not None:
            with open(os.path.join(cwd, output), "w") as f:
                f.write(stdout)
    return True, ""


def changed_lines(before, after):
    """(removed, added) lines over every generated file."""
    removed, added = [], []
    for path in sorted(set(before) | set(after)):
        for line in difflib.ndiff(before.get(path, []), after.get(path, [])):
            if line.startswith("- "):
                removed.append((path, line[2:]))
            elif line.startswith("+ "):
                added.append((path, line[2:]))
    return removed, added


# A store of a temporary, a slot or a Jacobian entry; a table row of a
# temporary (by its index, or by its target).
STORE = re.compile(r"^\s*(?:if \(\w+\) )?((?:T|w|jac)\[[^\]]+\]) = ")
ROW = re.compile(r"^(\d+)\t")
TARGET = re.compile(r"^(T\[\d+\])\t")


def stored_keys(lines):
    """What each changed line stores; the line itself where it stores
    nothing."""
    keys = set()
    for _, text in lines:
        store, row, target = STORE.match(text), ROW.match(text), TARGET.match(text)
        keys.add(store.group(1) if store else "T[%s]" % row.group(1) if row else
                 target.group(1) if target else text)
    return keys


def check_stores(expect, removed, added):
    """The failures of a "stores" expectation."""
    want = {}
    for part in expect.split("; "):
        generated, keys = part.split(": ", 1)
        want[os.path.join("models", generated)] = set(keys.split(", "))
    failures = []
    for path in sorted(set(want) | {p for p, _ in removed + added}):
        got = stored_keys([c for c in removed + added if c[0] == path])
        if got != want.get(path, set()):
            failures.append("%s changed %s, its dependants are %s"
                            % (path, sorted(got), sorted(want.get(path, ()))))
    return failures


def edit(tree, file, number, old, new):
    """Edits the scratch copy; None, or why the case cannot be applied."""
    path = os.path.join(tree, file)
    with open(path) as f:
        lines = f.read().split("\n")
    if new == "(no line)":
        if number > len(lines) or lines[number - 1] != old:
            return "line %d of %s is not %r" % (number, file, old)
        del lines[number - 1]
    elif number > len(lines) or lines[number - 1].count(old) != 1:
        return "line %d of %s does not hold %r once" % (number, file, old)
    else:
        lines[number - 1] = lines[number - 1].replace(old, new)
    with open(path, "w") as f:
        f.write("\n".join(lines))
    return None


def check_stop(family, expect, scratch):
    """The failures of a "says" or "stops" expectation."""
    kind, what = expect.split(None, 1)
    before = tree_files(scratch)
    ok, stderr = run_regeneration(family, scratch)
    after = tree_files(scratch)
    failures = []
    if ok:
        return ["the generators ran on; expected a stop %s %r" % ("saying" if kind == "says" else "naming", what)]
    last = stderr.rstrip("\n").split("\n")[-1]
    if "Traceback" in stderr:
        failures.append("the stop shows a traceback:\n%s" % stderr.strip()[-600:])
    if kind == "says" and last != what:
        failures.append("the stop does not say %r:\n%s" % (what, stderr.strip()[-600:]))
    if kind == "stops" and not last.startswith(what + ":"):
        failures.append("the stop does not name %s:\n%s" % (what, stderr.strip()[-600:]))
    for path in sorted(set(before) | set(after)):
        if before.get(path) != after.get(path):
            failures.append("%s %s by the stopped run" % (
                path, "left" if path not in before else "removed" if path not in after else "changed"))
    return failures[:12]


def check_case(family, case, source, scratch):
    """The case's failures (empty when it holds)."""
    where, file, number, old, new, expect = case
    copy_models(source, scratch)
    before = generated_files(scratch)
    problem = edit(scratch, file, number, old, new)
    if problem:
        return [problem]
    words = expect.split(None, 2)
    if words[0] in ("says", "stops") and len(words) > 1:
        return check_stop(family, expect, scratch)
    ok, stderr = run_family(family, scratch)
    after = generated_files(scratch)
    if words[0] == "stores":
        if not ok:
            return ["the generators stopped:\n" + stderr.strip()[-600:]]
        removed, added = changed_lines(before, after)
        return check_stores(expect.split(None, 1)[1], removed, added)[:12]
    if words[0] != "changes" or len(words) < 2 or not words[1].isdigit():
        return ["%s: no expectation %r" % (where, expect)]
    if not ok:
        return ["the generators stopped:\n" + stderr.strip()[-600:]]
    count = int(words[1])
    removed, added = changed_lines(before, after)
    failures = []
    if len(removed) != count or len(added) != count:
        failures.append("%d lines removed and %d added, expected %d" % (len(removed), len(added), count))
    for path, line in removed:
        if old not in line:
            failures.append("%s: a line that does not hold %r changed: %s" % (path, old, line[:160]))
    for path, line in added:
        if new not in line:
            failures.append("%s: an added line does not hold %r: %s" % (path, new, line[:160]))
    if len(words) == 3 and not any(words[2] in line for _, line in added):
        failures.append("no added line holds %r" % words[2])
    return failures[:12]


def main():
    source, scratch, case_files = sys.argv[1], sys.argv[2], sys.argv[3:]
    failed = 0
    for path in case_files:
        family = Family(path)
        for case in family.cases:
            failures = check_case(family, case, source, scratch)
            label = "%s (%s line %d: %s -> %s)" % (case[0], case[1], case[2], case[3], case[4])
            if failures:
                failed += 1
                print("FAILED " + label)
                for failure in failures:
                    print("    " + failure)
            else:
                print("ok     " + label)
    shutil.rmtree(scratch, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
