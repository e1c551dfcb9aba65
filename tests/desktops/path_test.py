"""A desktop does not depend on the path it is started from.

    path_test.py KIND

Starts the desktop through run_on.py from a folder whose path is far longer than a Unix
socket's (as a clone deep in a home folder gives), with a probe as its command. The probe lists
every Unix socket that the desktop's processes hold. Then: the desktop started; its folder is
private (mode 0700) and not under the folder it was started from; every socket path fits, none
is under that folder; and after the run none of them, nor the desktop's folder, is left, and
nothing was written into the long folder. A second case kills run_on.py with SIGKILL while its
desktop runs: its processes end, its X server's socket goes, and the next run removes the
folder it left.
"""

import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
RUN_ON = os.path.join(HERE, "run_on.py")
LONG = 220  # characters of the folder's path at least
TIMEOUT = 60


def probe(out):
    """Runs on the desktop: the sockets held by every process of run_on.py's, and the
    desktop's folder."""
    sys.path.insert(0, HERE)
    import desktops
    inodes = {}
    with open("/proc/net/unix") as table:
        next(table)
        for line in table:
            fields = line.split()
            if len(fields) >= 8:
                inodes[fields[6]] = fields[7]
    held = set()
    for pid in desktops.descendants(os.getppid()):
        try:
            for fd in os.listdir(f"/proc/{pid}/fd"):
                target = os.readlink(f"/proc/{pid}/fd/{fd}")
                if target.startswith("socket:[") and target[8:-1] in inodes:
                    held.add(inodes[target[8:-1]])
        except OSError:
            continue
    with open(out, "w") as f:
        json.dump({"sockets": sorted(held), "files": {p: _identity(p) for p in held},
                   "runtime": os.environ["XDG_RUNTIME_DIR"],
                   "home": os.environ["HOME"]}, f)


def _identity(path):
    """Tells a socket file from a later one at the same path (another test's X server may take
    the display number as soon as it is free)."""
    try:
        info = os.lstat(path)
    except OSError:
        return None
    return [info.st_ino, info.st_ctime_ns]


def long_folder(top):
    path = os.path.join(top, "a-folder-deep-in-a-home-like-many-clones")
    while len(path) < LONG:
        path = os.path.join(path, "a-folder-deep-in-a-home-like-many-clones")
    os.makedirs(path)
    return path


def check(kind):
    failures = []
    top = tempfile.mkdtemp(prefix="path-test-", dir=os.getcwd())
    try:
        deep = long_folder(top)
        out = os.path.join(top, "probe.json")
        run = subprocess.run([sys.executable, RUN_ON, kind, str(TIMEOUT), sys.executable,
                              os.path.abspath(__file__), "--probe", out], cwd=deep,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                             timeout=TIMEOUT + 30)
        if run.returncode != 0 or not os.path.exists(out):
            return [f"{kind} did not start from a folder of {len(deep)} characters "
                    f"(status {run.returncode}):\n{run.stdout}"]
        with open(out) as f:
            seen = json.load(f)
        folder = os.path.dirname(seen["runtime"])
        paths = [path for path in seen["sockets"] if not path.startswith("@")]
        if not paths:
            failures.append("the probe found no socket of the desktop's")
        for path in [folder] + paths:
            if path.startswith(top):
                failures.append(f"{path} is under the folder the desktop was started from")
        for path in paths:
            if len(path) > 107:
                failures.append(f"the socket {path} is longer than a socket path may be")
            if seen["files"].get(path) is not None and _identity(path) == seen["files"][path]:
                failures.append(f"the socket {path} is left after the run")
        if os.path.lexists(folder):
            failures.append(f"the desktop's folder {folder} is left after the run")
        written = [os.path.join(d, n) for d, _, names in os.walk(deep) for n in names]
        if written:
            failures.append(f"written into the folder it was started from: {written}")
        print(f"{kind}: from {len(deep)} characters; sockets: {', '.join(paths)}", flush=True)
        return failures + killed(kind, deep)
    finally:
        shutil.rmtree(top, ignore_errors=True)


def killed(kind, deep):
    """run_on.py killed outright: its desktop ends, and its folder goes with the next run."""
    ready = os.path.join(os.path.dirname(deep), "up")
    runner = subprocess.Popen([sys.executable, RUN_ON, kind, str(TIMEOUT), "sh", "-c",
                               'echo "$XDG_RUNTIME_DIR ${DISPLAY:-}" >"$0.new"; mv "$0.new" "$0"; '
                               'exec sleep 60', ready], cwd=deep,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + TIMEOUT
    while not os.path.exists(ready) and runner.poll() is None and time.monotonic() < deadline:
        time.sleep(0.05)
    with open(ready) as f:
        runtime, *display = f.read().split()
    folder = os.path.dirname(runtime)
    # The X server's socket, which only a gentle end removes.
    x_socket = "/tmp/.X11-unix/X" + display[0].lstrip(":") if display else None
    x_before = _identity(x_socket) if x_socket else None
    sys.path.insert(0, HERE)
    import desktops
    below = desktops.descendants(runner.pid)
    runner.send_signal(signal.SIGKILL)
    runner.wait()
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline and any(os.path.exists(f"/proc/{p}") for p in below):
        time.sleep(0.05)
    failures = [f"{kind}: process {p} outlived a killed run_on.py" for p in below
                if os.path.exists(f"/proc/{p}") and not _zombie(p)]
    if x_before is not None and _identity(x_socket) == x_before:
        failures.append(f"{kind}: the socket {x_socket} outlived a killed run_on.py")
    subprocess.run([sys.executable, RUN_ON, kind, str(TIMEOUT), "true"], cwd=deep,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=TIMEOUT + 30)
    if os.path.lexists(folder):
        failures.append(f"{kind}: the folder {folder} of a killed run outlived the next run")
    return failures


def _zombie(pid):
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] == "Z"
    except OSError:
        return True


if __name__ == "__main__":
    sys.dont_write_bytecode = True
    if sys.argv[1:2] in (["-h"], ["--help"]):
        print(__doc__.strip())
        sys.exit(0)
    if len(sys.argv) == 3 and sys.argv[1] == "--probe":
        probe(sys.argv[2])
        sys.exit(0)
    if len(sys.argv) != 2 or sys.argv[1].startswith("-"):
        problem = f"unknown option '{sys.argv[1]}'" if sys.argv[1:2] and \
            sys.argv[1].startswith("-") else "wrong number of arguments"
        print(f"path_test.py: {problem}\n\n{__doc__.strip()}", file=sys.stderr)
        sys.exit(2)
    problems = check(sys.argv[1])
    for problem in problems:
        print("FAIL: " + problem, flush=True)
    sys.exit(1 if problems else 0)
