#!/usr/bin/env python3
"""The Windows program as a Windows screen reader reads it: UI Automation's own client, under
Wine, reads each window's tree (control types, names, the keyboard focus, and the help text,
full description and labelled-by element that screen readers add to a name) while the tool is
worked by keyboard, and compares it with the window's tree file in tests/uia/trees/.

A tree file is a walk: "key KEYS..." presses keys (xdotool), "type TEXT" types, "wait WINDOW"
waits until the top-level window of that name has come up and has the focus, and "read WINDOW"
reads that window's tree; the lines indented under it are the tree expected, one element a
line, two spaces deeper for each level. A line may start with "[6.4]" or "[6.8]", the Qt
version it holds for, where Qt's own controls differ. {name} stands for a fact of the build
(facts.json).

    uia_test.py --build BUILD [--prefix PREFIX] [--dump] [--timeout SECONDS] [TREE-FILE...]

BUILD is the Windows build's folder (its bin/ and tests/uia/facts.json); without tree files,
every walk in tests/uia/trees/ runs, each with the tool started afresh. With --prefix, the Wine
prefix whose display and server are up (tests/wine/display.sh, the WineDisplay fixture);
without it, a prefix and a display of its own are made and removed again. --dump prints what is
read instead of comparing. Everything the run starts ends with it, by its time limit at the
latest (600 seconds unless --timeout says otherwise).

Exit status: 0 passed; 77 skipped, with one line: this Wine has no UI Automation client (Wine
before 10); 1 failed, with the difference or one line naming what failed.
"""

import argparse
import difflib
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
WINE_TESTS = os.path.join(HERE, "..", "wine")
SKIP = 77
# How long a window may take to come up, and its tree to settle (the focus follows a key).
WINDOW_SECONDS = 30
SETTLE_SECONDS = 10
# How long the program may take to answer one reading of its tree.
ANSWER_SECONDS = 20


# An element's line when it has the keyboard focus: its type, its name, "focused".
FOCUSED = re.compile(r'[a-z ]+ "(?:[^"\\]|\\.)*" focused')


class Failure(Exception):
    pass


def parse(path, facts, qt):
    """The walk of a tree file: (step, argument, expected lines) in order."""
    steps = []
    with open(path, encoding="utf-8") as lines:
        for number, line in enumerate(lines, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            if line.startswith("    "):
                if not steps or steps[-1][0] != "read":
                    raise Failure(f"{path}:{number}: a tree line outside a read")
                element = line[4:]
                variant = re.match(r"\[(\d+\.\d+)\] ", element)
                if variant:
                    if not qt.startswith(variant.group(1) + "."):
                        continue
                    element = element[variant.end():]
                steps[-1][2].append(fill(element, facts))
                continue
            step, _, argument = line.partition(" ")
            if step not in ("key", "type", "wait", "read"):
                raise Failure(f"{path}:{number}: unknown step '{step}'")
            steps.append((step, fill(argument, facts), []))
    return steps


def fill(text, facts):
    return re.sub(r"\{(\w+)\}", lambda m: facts.get(m.group(1), m.group(0)), text)


class Wine:
    """Wine runs in one prefix, on its display, with the environment of tests/wine/run.sh."""

    def __init__(self, prefix):
        self.prefix = prefix
        home = os.path.join(prefix, "home")
        os.makedirs(home, exist_ok=True)
        with open(os.path.join(prefix, "display"), encoding="utf-8") as state:
            display = state.read().split()[0]
        self.env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all", HOME=home,
                        XDG_CACHE_HOME=os.path.join(home, ".cache"), DISPLAY=display,
                        # A crash ends the program at once, instead of waiting in a debugger.
                        WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d")
        # Debian 13's Wine aborts whenever it is set (tests/wine/server-folder.sh).
        self.env.pop("TMPDIR", None)

    def run(self, program, *args, timeout):
        try:
            done = subprocess.run(["wine", program, *args], env=self.env, capture_output=True,
                                  stdin=subprocess.DEVNULL, timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"{os.path.basename(program)} was still running after {timeout} s")
        return done.returncode, text(done.stdout), text(done.stderr)

    def start(self, program):
        return subprocess.Popen(["wine", program], env=self.env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def xdotool(self, *args):
        done = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, timeout=60)
        if done.returncode != 0:
            raise Failure(f"xdotool {' '.join(args)} failed: {done.stderr.decode().strip()}")


def text(output):
    return output.decode("utf-8", "replace").replace("\r", "")


def client_line(err):
    """The client's one line about what went wrong."""
    lines = [line for line in err.splitlines() if line.startswith("uia_client: ")]
    if lines:
        return lines[-1][len("uia_client: "):]
    return err.strip().splitlines()[-1] if err.strip() else ""


def read(wine, client, window):
    """The window's tree as the client reads it, waiting for the window to come up."""
    deadline = time.monotonic() + WINDOW_SECONDS
    while True:
        status, out, err = wine.run(client, window, str(ANSWER_SECONDS),
                                    timeout=ANSWER_SECONDS + 30)
        if status == 0:
            return out.splitlines()
        if status != 2 or time.monotonic() > deadline:
            raise Failure(client_line(err) or f"the client ended with status {status}")
        time.sleep(0.3)


def walk(wine, client, steps, dump):
    for step, argument, expected in steps:
        if step == "key":
            wine.xdotool("key", "--delay", "150", *argument.split())
            time.sleep(0.3)
        elif step == "type":
            wine.xdotool("type", "--delay", "30", argument)
            time.sleep(0.2)
        elif step == "wait":
            # The window's own line says whether it is the active one.
            deadline = time.monotonic() + WINDOW_SECONDS
            while not FOCUSED.match(read(wine, client, argument)[0]):
                if time.monotonic() > deadline:
                    raise Failure(f"'{argument}' came up but never had the focus")
                time.sleep(0.3)
        elif dump:
            print(f"read {argument}")
            for line in read(wine, client, argument):
                print(f"    {line}")
        else:
            # The focus and a new window's contents follow the keys a moment later.
            deadline = time.monotonic() + SETTLE_SECONDS
            while True:
                tree = read(wine, client, argument)
                if tree == expected or time.monotonic() > deadline:
                    break
                time.sleep(0.5)
            if tree != expected:
                diff = "\n".join(difflib.unified_diff(expected, tree, "expected", "read",
                                                      lineterm=""))
                raise Failure(f"the tree of '{argument}' differs:\n{diff}")
            print(f"ok: {argument}: {len(tree)} elements as expected")


def own_prefix(work, client):
    """A fresh prefix with a display of its own (tests/wine/prefix.sh and display.sh)."""
    prefix = os.path.join(work, "prefix")
    warm_up = os.path.join(os.path.dirname(client), "wine_warm_up.exe")
    if not os.path.isfile(warm_up):
        raise Failure(f"no {warm_up}, which display.sh starts first")
    for script, args in (("prefix.sh", [prefix]), ("display.sh", ["start", prefix, warm_up])):
        done = subprocess.run(["bash", os.path.join(WINE_TESTS, script), *args],
                              capture_output=True, timeout=400)
        if done.returncode != 0:
            raise Failure(f"{script} failed: {done.stderr.decode().strip()}")
    return prefix


def overrun(signum, frame):
    raise Failure("the run was still going at its time limit")


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    # Optional here, so that an unknown option is what a run with one is told about.
    parser.add_argument("--build")
    parser.add_argument("--prefix")
    parser.add_argument("--dump", action="store_true")
    parser.add_argument("--timeout", type=int, default=600,
                        help="the time limit of the whole run, in seconds")
    parser.add_argument("trees", nargs="*")
    options = parser.parse_args()
    if not options.build:
        parser.error("--build BUILD is needed")
    # Each line as it comes, in order with the failures on the standard error.
    sys.stdout.reconfigure(line_buffering=True)
    signal.signal(signal.SIGALRM, overrun)
    signal.alarm(options.timeout)
    program = os.path.join(options.build, "bin", "tolvane-script-generator.exe")
    client = os.path.join(options.build, "bin", "uia_client.exe")
    trees = options.trees or sorted(
        os.path.join(HERE, "trees", name) for name in os.listdir(os.path.join(HERE, "trees")))
    work = tempfile.mkdtemp(prefix="uia-")
    prefix = options.prefix
    failed = []
    try:
        for needed in (program, client):
            if not os.path.isfile(needed):
                raise Failure(f"no {needed}; build the windows preset first")
        with open(os.path.join(options.build, "tests", "uia", "facts.json"),
                  encoding="utf-8") as file:
            facts = json.load(file)
        walks = [(path, parse(path, facts, facts["qt_version"])) for path in trees]
        if not prefix:
            prefix = own_prefix(work, client)
        wine = Wine(prefix)
        status, out, err = wine.run(client, "--probe", timeout=120)
        if status == SKIP:
            print(f"SKIPPED: {client_line(err)}")
            return SKIP
        if status != 0:
            raise Failure(client_line(err) or f"the client's probe ended with status {status}")
        print(f"{out.strip()}; Qt {facts['qt_version']}")
        for path, steps in walks:
            name = os.path.splitext(os.path.basename(path))[0]
            print(f"== {name}")
            try:
                run_walk(wine, program, client, steps, options.dump)
            except Failure as failure:
                print(f"FAILED: {name}: {failure}", file=sys.stderr)
                failed.append(name)
    except Failure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        return 1
    finally:
        if not options.prefix and prefix:
            subprocess.run(["bash", os.path.join(WINE_TESTS, "display.sh"), "stop", prefix],
                           capture_output=True, timeout=120)
        shutil.rmtree(work, ignore_errors=True)
    if failed:
        print(f"FAILED: {len(failed)} of {len(walks)} walks: {', '.join(failed)}",
              file=sys.stderr)
        return 1
    return 0


def run_walk(wine, program, client, steps, dump):
    """One walk, with the tool started for it and ended after it."""
    tool = wine.start(program)
    try:
        walk(wine, client, steps, dump)
        if tool.poll() is not None:
            raise Failure(f"the tool ended during the walk (status {tool.returncode})")
    finally:
        if tool.poll() is None:
            tool.kill()
        tool.wait()


if __name__ == "__main__":
    sys.exit(main())
