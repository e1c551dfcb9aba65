"""Starts the tool where there is nothing to show its windows on, and expects one line.

    no_display_test.py PROGRAM SOURCE_DIR CASE

Without a display the tool, and scripts/start.sh before it installs or builds anything, must
say in one line that it needs a graphical session and end with a plain failure, not Qt's
abort. A platform list that falls back to one needing no display still starts, and what Qt
said on the way is still shown. CASE is one of the rows of CASES.
"""

import enum
import os
import random
import select
import shutil
import subprocess
import sys
import tempfile

# The scripts' usage, as every script of the tree reads its arguments.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../scripts"))
from usage import arguments  # noqa: E402

NEEDS = "tolvane-script-generator needs a graphical session (X11 or Wayland): "
NOT_SET = NEEDS + "DISPLAY and WAYLAND_DISPLAY are not set"
UNREACHABLE = NEEDS + "no display could be reached"


class Display(enum.Enum):
    NONE = "none"
    X11 = "x11"  # a display number with no server behind it
    WAYLAND = "wayland"  # a socket path that does not exist
    BOTH = "both"


class Started(enum.Enum):
    PROGRAM = "program"
    START_SCRIPT = "start.sh"


# What Qt's Wayland plugin says when it cannot connect; shown only once the start succeeded.
WAYLAND_REFUSED = "Failed to create wl_display"

# name: (what the environment names, QT_QPA_PLATFORM, what is started, the one line expected,
# or None for a start that goes on)
CASES = {
    "noDisplay": (Display.NONE, None, Started.PROGRAM, NOT_SET),
    "unreachableX11": (Display.X11, None, Started.PROGRAM, UNREACHABLE),
    "unreachableWayland": (Display.WAYLAND, None, Started.PROGRAM, UNREACHABLE),
    "unreachableBoth": (Display.BOTH, None, Started.PROGRAM, UNREACHABLE),
    "chosenX11Unreachable": (Display.X11, "xcb", Started.PROGRAM, UNREACHABLE),
    "chosenWaylandUnreachable": (Display.WAYLAND, "wayland", Started.PROGRAM, UNREACHABLE),
    "fallbackToOffscreen": (Display.WAYLAND, "wayland;offscreen", Started.PROGRAM, None),
    "startScriptNoDisplay": (Display.NONE, None, Started.START_SCRIPT, NOT_SET),
}

_DESKTOP = ("DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM",
            "XDG_SESSION_TYPE", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS")


def _free_x_display():
    """A display number that no X server holds: no socket, abstract or not, and no lock."""
    with open("/proc/net/unix", encoding="utf-8", errors="replace") as table:
        sockets = table.read()
    start = random.randrange(5000, 9000)
    for number in range(start, start + 1000):
        if (not os.path.exists(f"/tmp/.X11-unix/X{number}")
                and not os.path.exists(f"/tmp/.X{number}-lock")
                and f"@/tmp/.X11-unix/X{number}\n" not in sockets):
            return f":{number}"
    raise RuntimeError("no free X display number found")


def _start_script_copy(source_dir, folder):
    """start.sh beside a deps.sh that tells on itself: a start that goes on to install fails."""
    scripts = os.path.join(folder, "tree", "scripts")
    os.makedirs(scripts)
    shutil.copy(os.path.join(source_dir, "scripts", "start.sh"), scripts)
    with open(os.path.join(scripts, "deps.sh"), "w", encoding="utf-8") as deps:
        deps.write('echo "start.sh went on to install and build" >&2\nexit 3\n')
    return ["bash", os.path.join(scripts, "start.sh")]


def _goes_on(command, env, folder):
    """Waits for what Qt held while starting, then ends the program: it did start."""
    said = b""
    with subprocess.Popen(command, env=env, cwd=folder, stdin=subprocess.DEVNULL,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE) as process:
        try:
            # A time limit only, for a start that never says anything.
            while (WAYLAND_REFUSED.encode() not in said and NEEDS.encode() not in said
                   and select.select([process.stderr], [], [], 60)[0]):
                chunk = os.read(process.stderr.fileno(), 4096)
                if not chunk:
                    break
                said += chunk
        finally:
            running = process.poll() is None
            process.kill()
            process.wait()
    said = said.decode(errors="replace")
    faults = []
    if WAYLAND_REFUSED not in said:
        faults.append(f"Qt's own {WAYLAND_REFUSED!r} was not shown")
    if NEEDS in said:
        faults.append("refused to start though a platform without a display was chosen")
    if not running and not faults:
        faults.append(f"ended by itself with status {process.returncode}")
    return said, faults


def main():
    program, source_dir, case = arguments(__doc__, {3})
    program = os.path.abspath(program)
    display, platform, started, expected = CASES[case]
    with tempfile.TemporaryDirectory(prefix="tolvane-nodisplay-") as folder:
        env = {k: v for k, v in os.environ.items() if k not in _DESKTOP}
        env["HOME"] = folder
        env["XDG_RUNTIME_DIR"] = folder
        if display in (Display.X11, Display.BOTH):
            env["DISPLAY"] = _free_x_display()
        if display in (Display.WAYLAND, Display.BOTH):
            env["WAYLAND_DISPLAY"] = os.path.join(folder, "wayland-none")
        if platform:
            env["QT_QPA_PLATFORM"] = platform
        if started is Started.PROGRAM:
            command = [program]
        else:
            command = _start_script_copy(source_dir, folder)
        print(f"{' '.join(command)} with" + "".join(
            f" {name}={env.get(name, '(unset)')}"
            for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")))
        if expected is None:
            said, faults = _goes_on(command, env, folder)
        else:
            result = subprocess.run(command, env=env, cwd=folder, stdin=subprocess.DEVNULL,
                                    capture_output=True, text=True, timeout=60)
            said = result.stdout + result.stderr
            print(f"exit status {result.returncode}")
            faults = []
            if result.returncode < 0 or result.returncode >= 128:
                faults.append(f"ended by a signal (status {result.returncode}),"
                              " not a plain failure")
            elif result.returncode == 0:
                faults.append("exited 0 with no display")
            if said != expected + "\n":
                faults.append(f"expected exactly the one line {expected!r}")
    print(said, end="")
    for fault in faults:
        print(f"FAIL: {fault}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
