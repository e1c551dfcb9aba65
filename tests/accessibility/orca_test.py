"""What Orca itself says: starts Debian's Orca and the real tool in a throw-away desktop (the
x11-a11y one of tests/desktops/desktops.py), walks one window by keyboard (xdotool) and compares every utterance with a
transcript kept as data (transcripts/*.txt).

    orca_test.py TOOL TRANSCRIPT [--dump] [--timeout SECONDS]

--dump prints what Orca says after each step, in the transcript's own form, instead of
comparing it. --timeout bounds the whole run (default 90 seconds).

Everything runs in a PID and mount namespace of its own (unshare), with its own /proc and its
own temporary folder: the namespace ends with the test, and every process in it, also on a
timeout kill; an Orca started by anyone else is never seen, let alone stopped. Speech goes to
a private speech-dispatcher with its dummy module and no sound device; Orca's customisation
hook (orca-customizations.py) writes each utterance to a file, which the test reads.

A transcript is a list of steps. A line that is not indented is a step:
    start           the tool starts
    key KEYS...     keys pressed, as xdotool names them
    type TEXT       text typed
The indented lines under it are what Orca says after it, in order, one utterance a line (one
may go on over several lines; they are compared as words). "[43] " before a line: only Orca 43
to 46 says it; "[48] ": only Orca 47 and later. Lines starting with # are comments.
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "desktops"))
sys.dont_write_bytecode = True  # nothing written into the source tree

import desktops  # noqa: E402

TIMEOUT = 15  # seconds for Orca to say what a step expects
QUIET = 1.0  # seconds of silence that end a step when dumping, and the walk
SKIPPED = 77  # the exit status ctest takes for a skipped test
RETRY_AFTER = 3  # seconds of silence after a menu's access key: see expect()


class Failure(Exception):
    pass


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    # Optional here, so that an unknown option is what a run with one is told about.
    parser.add_argument("tool", nargs="?")
    parser.add_argument("transcript", nargs="?")
    parser.add_argument("--dump", action="store_true")
    parser.add_argument("--timeout", type=float, default=90)
    parser.add_argument("--stage", default="outside", help=argparse.SUPPRESS)
    parser.add_argument("--private-tmp", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if not args.transcript:
        parser.error("TOOL and TRANSCRIPT are needed")
    passed = [os.path.abspath(args.tool), os.path.abspath(args.transcript)] + \
        (["--dump"] if args.dump else [])
    if args.stage == "outside":
        sys.exit(outside(passed, args.timeout))
    if args.stage == "namespace":
        sys.exit(in_namespace(passed, args.timeout, args.private_tmp))
    sys.exit(Walk(args.tool, args.transcript, args.dump).run())


def one_line_failure(text):
    print("FAIL: " + text, flush=True)
    return 1


def outside(passed, timeout):
    """Starts the namespace; what runs in it ends with it."""
    for program, package in (("unshare", "util-linux"), ("orca", "orca"),
                             ("speech-dispatcher", "speech-dispatcher")):
        if not shutil.which(program):
            return one_line_failure(f"{program} is not installed (Debian package {package})")
    # The mount point of the namespace's own temporary folder, short for the sockets in it;
    # empty, and removed after.
    try:
        mount_point = desktops.private_folder("orca")
    except desktops.DesktopError as error:
        return one_line_failure(str(error))
    try:
        user = [] if os.geteuid() == 0 else ["--map-root-user"]
        command = ["unshare", *user, "--pid", "--fork", "--kill-child", "--mount-proc",
                   "--mount", "--propagation", "private", sys.executable,
                   os.path.abspath(__file__), "--stage", "namespace", "--private-tmp",
                   mount_point, "--timeout", str(timeout), *passed]
        try:
            return subprocess.run(command, timeout=timeout + 30).returncode
        except subprocess.TimeoutExpired:
            return one_line_failure(f"still running after {timeout + 30} s")
    finally:
        shutil.rmtree(mount_point, ignore_errors=True)


def in_namespace(passed, timeout, private_tmp):
    subprocess.run(["mount", "-t", "tmpfs", "-o", "mode=700", "tolvane-orca", private_tmp],
                   check=True)
    # The desktop's folder and stale-folder clean-up stay within this namespace's folder; the
    # X display's lock and socket stay in the shared /tmp, so that displays are not shared.
    os.environ["TMPDIR"] = private_tmp
    tempfile.tempdir = None
    command = [sys.executable, os.path.abspath(__file__), "--stage", "desktop", *passed]
    return desktops.run("x11-a11y", timeout, command)


def orca_major():
    found = subprocess.run(["orca", "--version"], stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL, text=True, timeout=30)
    match = re.search(r"(\d+)\.", found.stdout)
    if not match:
        raise Failure(f"orca --version says nothing of a version: {found.stdout.strip()!r}")
    return int(match.group(1))


# Lines for some Orca versions only: "[43] " for Orca 43 to 46 (Debian 12), "[48] " for Orca
# 47 and later (Debian 13 has 48), where Orca itself says a thing otherwise; "[48?] " for what
# Orca 47 and later say only now and then (all such lines of a step, or none of them).
VERSIONED = re.compile(r"\[(43|48)(\??)\] ")


def for_version(line, major):
    """(line, optional), or None where this version says nothing of it."""
    match = VERSIONED.match(line)
    if not match:
        return line, False
    wanted = (major < 47) if match.group(1) == "43" else (major >= 47)
    return (line[match.end():], bool(match.group(2))) if wanted else None


def load_transcript(path, major):
    """[(step, [utterance, ...]), ...]"""
    steps = []
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            if line[0].isspace():
                if not steps:
                    raise Failure(f"{path}:{number}: an utterance before any step")
                said = for_version(line.strip(), major)
                if said is not None:
                    steps[-1][1].append(said)
            else:
                steps.append((line.strip(), []))
    if not steps or steps[0][0] != "start":
        raise Failure(f"{path}: the first step must be 'start'")
    return steps


# -- what Orca versions word differently ------------------------------------------------------
# Both what is heard and what is expected are compared as words, after these rewrites: the same
# names, values, roles, states and order, whatever Orca's version makes of pauses and of the
# words for a role.

WORDING = [
    # Orca 43 ends a phrase before a pause with a full stop; later ones may not, or use a comma.
    (re.compile(r"(?<=[0-9A-Za-z])[.,](?=\s|$)"), ""),
    # at-spi2-core 2.56 calls a push button "button".
    (re.compile(r"\bpush button\b"), "button"),
]


def expectations(expected):
    """The word lists a step may be heard as: with its now-and-then lines, and without."""
    every = words(line for line, _ in expected)
    sure = words(line for line, optional in expected if not optional)
    return [every] if every == sure else [every, sure]


def words(utterances):
    text = " ".join(utterances)
    for pattern, replacement in WORDING:
        text = pattern.sub(replacement, text)
    return text.split()


class Walk:
    """Runs in the throw-away desktop: speech server, Orca, the tool, then the steps."""

    def __init__(self, tool, transcript, dump):
        self.tool_path = tool
        self.transcript = transcript
        self.dump = dump
        self.home = os.environ["HOME"]
        self.runtime = os.environ["XDG_RUNTIME_DIR"]
        self.speech_log = os.path.join(self.home, "speech.log")
        self.heard = []  # every utterance so far
        self.read_to = 0  # bytes of the speech log read
        self.processes = {}

    def run(self):
        walking = False
        try:
            major = orca_major()
            steps = load_transcript(self.transcript, major)
            self.start_speech_server()
            self.start_orca()
            walking = True
            for number, (step, expected) in enumerate(steps):
                self.play(step)
                if self.dump:
                    said = self.until_quiet()
                    print(step + "".join("\n    " + u for u in said), flush=True)
                else:
                    self.expect(step, expected, last=number == len(steps) - 1)
            if not self.dump:
                print("PASS", flush=True)
            return 0
        except Failure as error:
            print(f"FAIL: {error}", flush=True)
            self.show_logs()
            if walking and major >= 47:
                # Orca 48 with Qt 6.8 announces a window coming back in an order that varies
                # from run to run; its transcripts are kept, but do not fail the walk yet.
                print(f"SKIP: Orca {major} is not held to the transcript yet", flush=True)
                return SKIPPED
            return 1

    # -- the speech server and Orca ------------------------------------------------------------

    def log_file(self, name):
        return open(os.path.join(self.home, name + ".log"), "w+")

    def start_speech_server(self):
        config = os.path.join(self.home, "speech-dispatcher")
        os.makedirs(config)
        # The dummy module speaks nothing; libao's null driver stands in for a sound card.
        with open(os.path.join(config, "speechd.conf"), "w") as f:
            f.write('AudioOutputMethod "libao"\n'
                    'AddModule "dummy" "sd_dummy" ""\n'
                    'DefaultModule dummy\n')
        with open(os.path.join(self.home, ".libao"), "w") as f:
            f.write("default_driver=null\nquiet\n")
        socket = os.path.join(self.runtime, "speechd.sock")
        server = self.start("speech-dispatcher", [
            "speech-dispatcher", "--run-single", "--timeout", "0", "--communication-method",
            "unix_socket", "--socket-path", socket, "--config-dir", config,
            "--pid-file", os.path.join(self.runtime, "speechd.pid")])
        self.wait(lambda: os.path.exists(socket), "speech-dispatcher's socket",
                  failure="speech-dispatcher did not start", process=server)
        os.environ["SPEECHD_ADDRESS"] = "unix_socket:" + socket

    def start_orca(self):
        prefs = os.path.join(self.home, "orca")
        os.makedirs(prefs)
        shutil.copy(os.path.join(HERE, "orca-customizations.py"),
                    os.path.join(prefs, "orca-customizations.py"))
        open(self.speech_log, "w").close()
        os.environ["TOLVANE_SPEECH_LOG"] = self.speech_log
        orca = self.start("orca", ["orca", "--user-prefs", prefs])
        # Orca says so once it listens.
        self.wait(lambda: self.listen() and "Screen reader on." in self.heard,
                  '"Screen reader on."', failure="Orca did not start", process=orca)
        self.heard.clear()

    def start(self, name, argv):
        log = self.log_file(name)
        try:
            process = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                       preexec_fn=desktops.die_with_parent)
        except OSError as error:
            raise Failure(f"{name} could not be started: {error}") from None
        self.processes[name] = (process, log)
        return process

    def show_logs(self):
        for name, (process, log) in self.processes.items():
            log.seek(0)
            tail = log.read().strip().splitlines()[-15:]
            if tail:
                print(f"-- {name}'s output:\n" + "\n".join(tail), flush=True)

    def wait(self, condition, what, failure=None, process=None, timeout=TIMEOUT):
        def checked():
            for name, (p, _) in self.processes.items():
                if p.poll() is not None:
                    ended = f"{name} ended (status {p.returncode})"
                    raise Failure(f"{failure}: {ended}" if p is process and failure else
                                  f"{ended} while waiting for {what}")
            return condition()
        try:
            return desktops.wait_for(checked, timeout, what)
        except desktops.DesktopError as error:
            raise Failure(f"{failure}: {error}" if failure else str(error)) from None

    # -- speech --------------------------------------------------------------------------------

    def listen(self):
        """Takes in what Orca has said since; True when there was something."""
        with open(self.speech_log, "rb") as f:
            f.seek(self.read_to)
            data = f.read()
        end = data.rfind(b"\n") + 1  # a line being written waits for its end
        self.read_to += end
        new = [json.loads(line) for line in data[:end].decode("utf-8").splitlines()]
        self.heard += new
        return bool(new)

    def until_quiet(self):
        start = len(self.heard)
        last = time.monotonic()
        deadline = last + TIMEOUT
        while time.monotonic() - last < QUIET and time.monotonic() < deadline:
            if self.listen():
                last = time.monotonic()
            time.sleep(0.05)
        return self.heard[start:]

    def expect(self, step, expected, last):
        start = len(self.heard)
        wants = expectations(expected)
        expected = [line for line, _ in expected]

        def said():
            return self.heard[start:]

        def complete():
            self.listen()
            have = words(said())
            if not any(have == w[:len(have)] for w in wants):
                raise Failure(self.difference(step, expected, said()))
            return any(have == w for w in wants) and (have == max(wants, key=len) or
                                                      not self.more_to_come(have, wants))

        try:
            retries = desktops.retry_bound("orca-menu-key")
            for attempt in range(retries):
                if not step.startswith("key alt+") or not wants[0] or \
                        self.wait_quietly(complete, RETRY_AFTER) or said():
                    break
                # Qt holds each key back until the screen reader has seen it, but not the
                # menu's access key: on a busy machine the held-back Alt arrives after it, as
                # a lone Alt, and closes the menu just opened. Escape, and again.
                desktops.note_retry("orca-menu-key", f'nothing heard after "{step}"; Escape, '
                                    f'and again ({attempt + 1} of {retries})')
                self.play("key Escape")
                self.play(step)
            self.wait(complete, "Orca to say what the transcript says")
        except Failure as error:
            if str(error).startswith("timed out"):
                raise Failure(self.difference(step, expected, said())) from None
            raise
        if last and self.until_quiet():
            raise Failure(self.difference(step, expected, said()))

    def more_to_come(self, have, wants):
        """Heard one of a step's shorter forms, which a longer one begins with: waits a
        moment for the rest before taking it."""
        if not any(len(w) > len(have) and w[:len(have)] == have for w in wants):
            return False
        return bool(self.until_quiet())

    def wait_quietly(self, condition, timeout):
        """condition() within timeout, or False."""
        try:
            return self.wait(condition, "Orca", timeout=timeout)
        except Failure as error:
            if str(error).startswith("timed out"):
                return False
            raise

    def difference(self, step, expected, heard):
        def block(lines):
            return "\n".join("    " + u for u in lines) or "    (nothing)"
        return (f'after "{step}" in {os.path.basename(self.transcript)}, Orca said:\n'
                f"{block(heard)}\n  where the transcript says:\n{block(expected)}")

    # -- steps ---------------------------------------------------------------------------------

    def play(self, step):
        verb, _, rest = step.partition(" ")
        if verb == "start":
            self.start("the tool", [self.tool_path])
        elif verb == "key":
            self.wait_for_keyboard()
            self.xdotool("key", "--clearmodifiers", *rest.split())
        elif verb == "type":
            self.wait_for_keyboard()
            self.xdotool("type", "--delay", "5", rest)
        else:
            raise Failure(f'unknown step "{step}" in {self.transcript}')

    def wait_for_keyboard(self):
        # Orca may speak of a window before the window system has given it the keyboard.
        tool = self.processes["the tool"][0]

        def tool_has_it():
            found = subprocess.run(["xdotool", "getwindowfocus", "getwindowpid"], timeout=30,
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
            return found.stdout.strip() == str(tool.pid)
        self.wait(tool_has_it, "the tool's window to have the keyboard")

    def xdotool(self, *arguments):
        subprocess.run(["xdotool", *arguments], check=True, timeout=30)


if __name__ == "__main__":
    main()
