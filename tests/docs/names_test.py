"""Checks that every name the project's Markdown pages give in code is one the tree has.

    names_test.py SOURCE_DIR BUILD_DIR CTEST

It reads the code of every page (its code spans and code blocks), not its prose, and fails on:

- a repository path that is not there: a word with a slash, or a file name with one of
  EXTENSIONS, found from the clone's root or the page's folder (a bare file name anywhere in the
  tree, as the NAME.in that the build makes it from, or named in a CMake file that makes it). Paths under build/, ~ or /, Windows
  paths and addresses are not the tree's. `*`, `…`, `$VAR` and a `<placeholder>` stand for any
  part of one name: at least one file must match.
- a test name or pattern that matches no test: a word like `Xcb.frmWeaps.`, `Weston.*` or
  `Offscreen.<unit>.<function>`, and the -R of every ctest command, against what `ctest -N`
  lists in BUILD_DIR. The windows preset's names (`Wine.`, `Win32.`) are not listed by asking
  its build, since that runs every Windows test program under Wine, which is slow and leaves
  Wine's server folders behind; they are checked against what the same CMake files register
  for the windows preset (see windows_names()).
- a preset that is not one: the name after --preset in a command, of that command's kind; a
  word next to "preset" or "workflow"; the first column of a table headed "preset" or
  "workflow".
- a desktop kind that tests/desktops/desktops.py does not have: run_on.py's KIND, a word before
  "desktop", or a column of a table headed "kind" or "where".
- an option that the tree's script it is given to does not take, as its usage (the top comment
  or docstring that its --help prints) says: in a command, or written alone after the script
  is named in the same paragraph (then any script the paragraph names may take it).
- an environment variable, or any word in capitals, that nothing outside the pages reads.

Each failure names the page, the line and the name.
"""

import ast
import fnmatch
import glob
import itertools
import json
import os
import re
import shlex
import subprocess
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import links_test  # noqa: E402  (the same pages, found the same way)

# The scripts' usage, as every script of the tree reads its arguments.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../scripts"))
from usage import arguments  # noqa: E402

EXTENSIONS = {"md", "txt", "cpp", "h", "py", "sh", "cmake", "json", "ui", "svg", "png", "bmp",
              "ico", "tsv", "conf", "supp", "qrc", "in", "xml", "desktop", "rc", "manifest"}
# Files that the build or a download makes, whose names are not test names either.
MADE = {"dll", "exe", "zip", "deb", "dsc", "log", "gz", "xz", "tar"}
NOT_THE_TREES = ("/", "~", "$HOME", "%", "-", "build/", "./build/", "…", "http:", "https:")
SCRIPT_FOLDERS = ("scripts", "tests", "resources")
# What starts another command inside a command line.
RUNNERS = {"bash", "sh", "python3", "sudo", "exec", "env", "nice", "timeout", "taskset"}
PRESET_KINDS = {"configurePresets": "configure", "buildPresets": "build", "testPresets": "test",
                "packagePresets": "package", "workflowPresets": "workflow"}

_NAME_PART = r"(?:\*|…|<[A-Za-z]+>|[A-Za-z0-9_-]+)"
_TEST_NAME = re.compile(rf"^(?:\*|[A-Z][A-Za-z0-9]*)(?:\.{_NAME_PART})*\.(?:{_NAME_PART})?$")
_CAPITALS = re.compile(r"^\$?\{?([A-Z][A-Z0-9_]+)\}?(?:=.*)?$")
_WORD_IN_CAPITALS = re.compile(r"\b[A-Z][A-Z0-9_]+\b")
_SPAN = re.compile(r"(`+)((?:(?!\1).)+?)\1", re.S)
_OPTION = re.compile(r"^--?[A-Za-z][\w-]*")
_HELP_OPTION = re.compile(r"(?<![\w-])(--?[A-Za-z][\w-]*)")
_PRESET_NEAR = (re.compile(r"^\s*(?:preset|presets|preset's|workflow|workflows)\b"),
                re.compile(r"\b(?:preset|presets|workflow)\s*$"))
_KIND_NEAR = re.compile(r"^\s*(?:test\s+)?desktops?\b")


# -- what the tree has ------------------------------------------------------------------------

class Tree:
    def __init__(self, root, build, ctest):
        self.root = root
        self.files, self.names = [], set()
        for folder, dirs, files in os.walk(root):
            dirs[:] = [d for d in dirs if not d.startswith(".") or d == ".ci"]
            if folder == root:
                dirs[:] = [d for d in dirs if d not in links_test._SKIP_DIRS]
            for name in files:
                path = os.path.relpath(os.path.join(folder, name), root)
                self.files.append(path)
                self.names.add(name)
        self.words, self.made = set(), set()
        for path in self.files:
            if path.endswith(".md"):
                continue
            try:
                with open(os.path.join(root, path), encoding="utf-8") as f:
                    text = f.read()
            except (UnicodeDecodeError, OSError):
                continue  # a picture
            # A CMake variable given on a command line is read as one too (-DNAME=…).
            self.words.update(_WORD_IN_CAPITALS.findall(re.sub(r"-D([A-Z])", r"-D \1", text)))
            if path.endswith((".cmake", "CMakeLists.txt")):
                # What the build makes and names there, as a file of a package or a release.
                self.made.update(re.findall(r"[\w.-]+\.\w+", text))
        self.presets = presets(root)
        self.kinds = kinds(root)
        self.linux = linux_names(build, ctest)
        self.windows = windows_names(root, self.linux)
        self.options = {}

    def script(self, word, page_dir):
        """The tree's script a command word names, as a path from the root, or None."""
        if not word.endswith((".sh", ".py")):
            return None
        for base in (self.root, page_dir):
            path = os.path.normpath(os.path.join(base, word))
            if os.path.isfile(path) and path.startswith(self.root + os.sep):
                path = os.path.relpath(path, self.root)
                return path if path.split(os.sep)[0] in SCRIPT_FOLDERS else None
        found = [p for p in self.files if os.path.basename(p) == word and "/" not in word]
        return found[0] if len(found) == 1 else None

    def options_of(self, script):
        """The options that a script's usage names: its top comment or docstring, which its
        --help prints (Scripts.usage checks that), read here without running it."""
        if script not in self.options:
            with open(os.path.join(self.root, script), encoding="utf-8") as f:
                text = f.read()
            if script.endswith(".py"):
                usage = ast.get_docstring(ast.parse(text)) or ""
            else:
                usage = "\n".join(itertools.takewhile(lambda line: not line.startswith("set -"),
                                                      text.split("\n")[1:]))
            # Every script answers these.
            self.options[script] = set(_HELP_OPTION.findall(usage)) | {"-h", "--help"}
        return self.options[script]


def presets(root):
    with open(os.path.join(root, "CMakePresets.json"), encoding="utf-8") as f:
        data = json.load(f)
    return {kind: {p["name"] for p in data.get(key, []) if not p.get("hidden")}
            for key, kind in PRESET_KINDS.items()}


def kinds(root):
    sys.path.insert(0, os.path.join(root, "tests", "desktops"))
    import desktops  # noqa: E402  (the tree's own, wherever this test runs from)
    return set(desktops.KINDS)


def linux_names(build, ctest):
    listing = subprocess.run([ctest, "--test-dir", build, "-N"], stdin=subprocess.DEVNULL,
                             capture_output=True, text=True, timeout=120)
    names = re.findall(r"^\s*Test\s+#\d+: (\S+)", listing.stdout, re.M)
    if listing.returncode != 0 or not names:
        raise SystemExit(f"FAIL: ctest -N in {build} listed no tests: {listing.stderr.strip()}")
    return names


def windows_names(root, linux):
    """What the windows preset registers, from the CMake files that register it: every window
    test under Wine. instead of Offscreen. (but those that the Linux side adds by their
    Offscreen. name alone), the GoogleTest cases of the programs that take its TEST_PREFIX, the
    Win32 backend's cases with Win32., and the tests that tests/wine and tests/win32 add by
    name."""
    def read(path):
        with open(os.path.join(root, path), encoding="utf-8") as f:
            return f.read()

    def cmake_pattern(text):
        return re.compile(re.sub(r"\\\$\\\{\w+\\\}", "[^.]+", re.escape(text)) + "$")

    cmakes = [p for p in glob.glob(os.path.join(root, "tests", "**", "CMakeLists.txt"),
                                   recursive=True)]
    linux_only = []
    for path in cmakes:
        text = read(path)
        linux_only += [cmake_pattern(m) for m in
                       re.findall(r"(?:NAME|set\(name)\s+(Offscreen\.[^\s)]+)", text)]
    names = {"Wine." + n[len("Offscreen."):] for n in linux if n.startswith("Offscreen.")
             and not any(p.match(n) for p in linux_only)}
    for path in cmakes:
        text = read(path)
        folder = os.path.dirname(path)
        sources = {t: s.split() for t, s in re.findall(r"add_executable\((\w+)\s+([^)]*)\)", text)}
        for target in re.findall(r"gtest_discover_tests\((\w+)[^)]*\$\{gtest_prefix\}", text):
            names |= {"Wine." + c for c in gtest_cases(folder, sources.get(target, []))}
        for target, prefix in re.findall(r"gtest_discover_tests\((\w+)[^)]*TEST_PREFIX (\S+)",
                                         text):
            names |= {prefix + c for c in gtest_cases(folder, sources.get(target, []))}
        if os.path.basename(folder) in ("wine", "win32", "uia"):
            # By name, a variable's part standing for whatever it holds; and what a QTest
            # program of their own would list, under its prefix.
            names |= {re.sub(r"\$\{\w+\}", "<value>", n)
                      for n in re.findall(r"add_test\(NAME (\S+)\s", text)}
            names |= {p + "<function>" for p in
                      re.findall(r"qtest_discover_tests\(\w+[^)]*PREFIX ([^\s$)]+)", text)}
    return sorted(names)


def gtest_cases(folder, sources):
    cases = []
    for source in sources:
        if not source.endswith(".cpp"):
            continue
        with open(os.path.join(folder, source), encoding="utf-8") as f:
            text = f.read()
        cases += [f"{s}.{c}" for s, c in re.findall(r"^TEST(?:_F)?\((\w+), (\w+)\)", text, re.M)]
        for suite, case in re.findall(r"^TEST_P\((\w+), (\w+)\)", text, re.M):
            for instance in re.findall(rf"INSTANTIATE_TEST_SUITE_P\(\s*(\w+),\s*{suite}\b", text):
                cases.append(f"{instance}/{suite}.{case}/<value>")
    return cases


# -- what a page says -------------------------------------------------------------------------

class Page:
    """A page's code: its code spans, with the prose around them, and its code blocks' lines."""

    def __init__(self, path, root):
        self.path, self.name = path, os.path.relpath(path, root)
        self.dir = os.path.dirname(path)
        with open(path, encoding="utf-8") as f:
            self.lines = f.read().split("\n")
        self.code_lines, self.blocks = [], []
        prose, fenced, in_code = [], False, False
        for number, line in enumerate(self.lines, 1):
            if links_test._FENCE.match(line):
                fenced, in_code = not fenced, False
                prose.append((number, ""))
            elif fenced or line.startswith("    ") and (in_code or not prose_line(prose)):
                # An indented block starts after a blank line; in a list item it is prose.
                in_code = True
                self.code_lines.append((number, line))
                prose.append((number, ""))
            else:
                in_code = in_code and not line.strip()
                prose.append((number, line))
        self._split_blocks(prose)

    def _split_blocks(self, prose):
        block = []
        for number, line in prose + [(0, "")]:
            new_item = re.match(r"^\s*(?:[-*]|\d+\.|\|)\s", line) or line.startswith("#")
            if (not line.strip() or new_item) and block:
                self.blocks.append(block)
                block = []
            if line.strip():
                block.append((number, line))

    def commands(self):
        """The code blocks' command lines: continuation lines and quotes that go on joined,
        comments dropped."""
        joined, first = "", None
        for number, line in self.code_lines:
            first = first or number
            text = joined + line.strip()
            if text.endswith("\\"):
                joined = text[:-1] + " "
                continue
            if open_quote(text):
                joined = text + "\n"
                continue
            yield first, strip_comment(text)
            joined, first = "", None
        if joined:
            yield first, strip_comment(joined)


def prose_line(prose):
    """Whether the line before is prose that goes on."""
    return bool(prose) and bool(prose[-1][1].strip())


def open_quote(text):
    try:
        shlex.split(text, comments=True)
        return False
    except ValueError:
        return True


def strip_comment(line):
    out, quote = [], None
    for i, ch in enumerate(line):
        if quote:
            quote = None if ch == quote else quote
        elif ch in "'\"":
            quote = ch
        elif ch == "#" and (i == 0 or line[i - 1] in " \t"):
            break
        out.append(ch)
    return "".join(out).strip()


def words(command):
    """A command line's words as the shell splits them, quotes taken off, with ; | & ( ) as
    words of their own where they are not quoted."""
    out, word, quote, has_word, i = [], "", None, False, 0
    while i < len(command):
        ch = command[i]
        if quote:
            if ch == quote:
                quote = None
            elif ch == "\\" and quote == '"' and command[i + 1:i + 2] in ('"', "\\", "$", "`"):
                i += 1
                word += command[i]
            else:
                word += ch
        elif ch in "'\"":
            quote, has_word = ch, True
        elif ch == "\\" and i + 1 < len(command):
            i += 1
            word, has_word = word + command[i], True
        elif ch.isspace() or ch in ";|&()":
            if word or has_word:
                out.append(word)
            word, has_word = "", False
            if ch in ";|&()":
                out.append(ch)
        else:
            word, has_word = word + ch, True
        i += 1
    if word or has_word:
        out.append(word)
    return out


# -- the checks -------------------------------------------------------------------------------

class Checker:
    def __init__(self, tree):
        self.tree, self.faults, self.counts, self.checked = tree, [], {}, []

    def fault(self, page, line, name, why):
        self.faults.append((page.name, line, f"{page.name}:{line}: {name}: {why}"))

    def counted(self, what, page=None, line=None, name=None):
        self.counts[what] = self.counts.get(what, 0) + 1
        self.checked.append((what, page.name if page else "", line, name))

    # A path of the tree.
    def path(self, page, line, word):
        word = word.rstrip(",.:;")
        if word.startswith("./"):
            word = word[2:]
        if not word or word.startswith(NOT_THE_TREES) or "\\" in word or "=" in word or \
                "://" in word or " " in word or re.match(r"[A-Z_]+/", word):
            # Not the tree's: a quoted command, or a folder named by its variable (HOME/.cache).
            return
        if "/" not in word:
            stem, dot, extension = word.rpartition(".")
            if not dot or not stem or extension not in EXTENSIONS or word.startswith("."):
                return
        self.counted("paths", page, line, word)
        pattern = re.sub(r"<[^>]*>|…|\$\{?\w+\}?", "*", word)
        patterns = expand_braces(pattern)
        if "/" not in word:
            if not any(fnmatch.filter(self.tree.names | self.tree.made |
                                      {n[:-3] for n in self.tree.names if n.endswith(".in")}, p)
                       for p in patterns):
                self.fault(page, line, word, "no file of that name in the tree")
            return
        for base in (self.tree.root, page.dir):
            for p in patterns:
                found = glob.glob(os.path.join(base, p))
                if any(os.path.realpath(f).startswith(self.tree.root) for f in found):
                    return
        self.fault(page, line, word, "no such file or folder in the tree")

    # A test name, or a ctest -R pattern.
    def test_name(self, page, line, word):
        if not _TEST_NAME.match(word) or word.rsplit(".", 1)[-1].lower() in EXTENSIONS | MADE:
            return
        self.counted("test names", page, line, word)
        parts = word.split(".")
        regex = r"\.".join({"*": ".*", "…": ".*"}.get(p, "[^.]+" if p.startswith("<") else
                                                     re.escape(p)) for p in parts if p)
        regex = "^" + regex + (r"\..*$" if word.endswith(".") else r"(?:\..*)?$")
        names = self.names_for(parts[0])
        if not any(re.match(regex, n) for n in names):
            self.fault(page, line, word, "matches no registered test")

    def names_for(self, first):
        if first in ("Wine", "Win32"):
            return self.tree.windows
        if first == "*":
            return self.tree.linux + self.tree.windows
        return self.tree.linux

    def ctest_regex(self, page, line, regex, preset):
        self.counted("test names", page, line, regex)
        names = self.tree.windows if preset and "windows" in preset else self.tree.linux
        try:
            found = any(re.search(regex, n) for n in names)
        except re.error as error:
            self.fault(page, line, regex, f"not a regular expression ({error})")
            return
        if not found:
            self.fault(page, line, regex, "matches no registered test"
                       + (" of the windows preset" if names is self.tree.windows else ""))

    def preset(self, page, line, name, kind=None):
        self.counted("presets", page, line, name)
        known = self.tree.presets[kind] if kind else set().union(*self.tree.presets.values())
        if name not in known:
            self.fault(page, line, name, f"no such {kind + ' ' if kind else ''}preset")

    def kind(self, page, line, name):
        self.counted("desktop kinds", page, line, name)
        if name not in self.tree.kinds:
            self.fault(page, line, name, "no such desktop kind in tests/desktops/desktops.py")

    def option(self, page, line, scripts, option):
        """An option for the script, or, written alone, for one of the scripts of its
        paragraph, the last named first."""
        scripts = [scripts] if isinstance(scripts, str) else scripts
        option = option.split("=", 1)[0]
        self.counted("options", page, line, f"{scripts[-1]} {option}")
        if not any(option in self.tree.options_of(s) for s in scripts):
            self.fault(page, line, option, f"{' or '.join(reversed(scripts))} takes no such "
                                           "option (see its --help)")

    def capitals(self, page, line, word):
        match = _CAPITALS.match(word)
        if match and len(match.group(1)) > 1:
            self.counted("names in capitals", page, line, match.group(1))
            if match.group(1) not in self.tree.words:
                self.fault(page, line, match.group(1), "nothing outside the pages reads it")

    # A command line: its words, and the commands inside it.
    def command(self, page, line, text):
        """Checks a command line; returns the tree's script it last ran, if any."""
        tokens = words(text)
        for token in tokens:
            self.path(page, line, token)
            self.capitals(page, line, token)
        last = None
        for command in split_commands(tokens):
            last = self.one_command(page, line, command) or last
        return last

    def one_command(self, page, line, tokens):
        while tokens and re.match(r"^[A-Z_][A-Z0-9_]*=", tokens[0]):
            tokens = tokens[1:]
        if not tokens:
            return None
        head, rest = tokens[0], tokens[1:]
        script = self.tree.script(head, page.dir)
        if head in RUNNERS and rest:
            if head == "sh" and rest[:1] == ["-c"] and len(rest) > 1:
                return self.command(page, line, rest[1])
            skip = 1 if head in ("timeout", "nice") else 2 if head == "taskset" else 0
            rest = [t for t in rest if not (head in ("python3", "sudo") and t in ("-B", "-H"))]
            return self.one_command(page, line, rest[skip:])
        if script:
            return self.script_command(page, line, script, rest)
        presets = [rest[i + 1] for i, t in enumerate(rest[:-1]) if t == "--preset"]
        if head in ("cmake", "ctest", "cpack"):
            kind = {"ctest": "test", "cpack": "package"}.get(head) or \
                ("workflow" if "--workflow" in rest else "build" if "--build" in rest
                 else "configure")
            for name in presets:
                self.preset(page, line, name, kind)
        if head == "ctest":
            for i, t in enumerate(rest[:-1]):
                if t in ("-R", "--tests-regex"):
                    self.ctest_regex(page, line, rest[i + 1], presets[0] if presets else None)
        return None

    def script_command(self, page, line, script, rest):
        positional = 0
        for i, token in enumerate(rest):
            if self.tree.script(token, page.dir) or token in RUNNERS:
                self.one_command(page, line, rest[i:])
                break
            if token == "--":
                continue
            if _OPTION.match(token):
                self.option(page, line, script, token)
                if token == "--preset" and i + 1 < len(rest):
                    self.preset(page, line, rest[i + 1])
            elif os.path.basename(script) == "run_on.py" and positional == 0 and \
                    (i == 0 or rest[i - 1] != "--hold") and not token.isupper():
                self.kind(page, line, token)
                positional += 1
        return script

    # A page.
    def page(self, page):
        for line, text in page.commands():
            self.command(page, line, text)
        table_columns = {}
        for block in page.blocks:
            text = "\n".join(line for _, line in block)
            starts = [n for n, _ in block]
            offsets = [0]
            for _, line in block:
                offsets.append(offsets[-1] + len(line) + 1)
            if text.startswith("|"):
                table_columns = self.table(page, block[0][0], text, table_columns)
                continue
            table_columns = {}
            self.prose(page, text, starts, offsets, {})

    def table(self, page, line, row, columns):
        cells = [c.strip() for c in row.strip().strip("|").split("|")]
        if all(re.fullmatch(r":?-+:?", c) for c in cells):
            return columns
        if not columns and not _SPAN.search(row):
            return {i: c.lower() for i, c in enumerate(cells)}
        for i, cell in enumerate(cells):
            header = columns.get(i, "")
            role = "preset" if i == 0 and header in ("preset", "workflow") else \
                "kind" if header in ("kind", "where") else None
            self.prose(page, cell, [line], [0, len(cell) + 1], {"role": role})
        return columns

    def prose(self, page, text, starts, offsets, context):
        scripts = []  # those the paragraph has named so far
        for match in _SPAN.finditer(text):
            code = " ".join(match.group(2).split())
            at = next(i for i in range(len(starts)) if offsets[i + 1] > match.start())
            line = starts[at]
            before, after = text[:match.start()], text[match.end():]
            near_preset = _PRESET_NEAR[0].match(after) or _PRESET_NEAR[1].search(before)
            tokens = [code] if " " not in code else words(code)
            if len(tokens) == 1 and not _OPTION.match(code):
                word = tokens[0]
                self.path(page, line, word)
                self.test_name(page, line, word)
                self.capitals(page, line, word)
                if near_preset or context.get("role") == "preset":
                    self.preset(page, line, word)
                elif _KIND_NEAR.match(after) or context.get("role") == "kind":
                    self.kind(page, line, word)
                if self.tree.script(word, page.dir):
                    scripts.append(self.tree.script(word, page.dir))
            elif _OPTION.match(code):
                if scripts:
                    self.option(page, line, scripts, tokens[0])
            else:
                script = self.command(page, line, code)
                if script:
                    scripts.append(script)


def split_commands(tokens):
    command = []
    for token in tokens + [";"]:
        if token in (";", "|", "&", "(", ")"):
            if command:
                yield command
            command = []
        else:
            command.append(token)


def expand_braces(pattern):
    match = re.search(r"\{([^{}]*,[^{}]*)\}", pattern)
    if not match:
        return [pattern]
    return [p for choice in match.group(1).split(",")
            for p in expand_braces(pattern[:match.start()] + choice + pattern[match.end():])]


def main():
    root, build, ctest = arguments(__doc__, {3})
    root = os.path.realpath(root)
    checker = Checker(Tree(root, os.path.realpath(build), ctest))
    for path in links_test._pages(root):
        checker.page(Page(path, root))
    for _, _, fault in sorted(checker.faults):
        print(f"FAIL: {fault}")
    print(", ".join(f"{n} {what}" for what, n in sorted(checker.counts.items())) +
          f" checked; {len(checker.faults)} not in the tree")
    return 1 if checker.faults or not checker.counts else 0


if __name__ == "__main__":
    sys.exit(main())
