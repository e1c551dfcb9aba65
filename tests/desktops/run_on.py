"""Runs one command on a throw-away desktop of its own, and stops everything it started.

    run_on.py KIND SECONDS COMMAND...

KIND is one of:
  x11     Xvfb with openbox; QT_QPA_PLATFORM=xcb.
  weston  Debian's weston with its desktop shell, nested in a private Xvfb (whose keyboard and
          pointer give the compositor a seat; headless weston has none, and Qt's Wayland
          plugin ends the program on the first key event without one); QT_QPA_PLATFORM=wayland.
  mutter  GNOME's compositor, headless with a virtual monitor, on a private session bus;
          QT_QPA_PLATFORM=wayland.
  kwin-x11      KDE's window manager (kwin_x11, without compositing) on Xvfb, on a private
                session bus, with KWin's own defaults; QT_QPA_PLATFORM=xcb.
  kwin-wayland  KDE's compositor (kwin_wayland --virtual) on a private session bus;
                QT_QPA_PLATFORM=wayland.

Each run has its own home and XDG_RUNTIME_DIR in a folder made in the current one, its own
display numbers (Xvfb -displayfd), Wayland socket and, for mutter, session bus, and nothing of
the desktop it is started from. Every
process started on the way stays below this one (it is their subreaper) and is stopped when the
command ends, fails or overruns SECONDS, and when this process is interrupted or terminated;
a SIGKILL of this process takes its children with it. A desktop that fails to start fails the
run with one line naming it and its log. WAYLAND_DEBUG and the like pass through; the command
finds the compositor's log in TOLVANE_DESKTOP_LOG, and weston's own X display (for screenshots
and real clicks) in TOLVANE_NESTED_DISPLAY. The KWin desktops keep their runtime folder (and so
their sockets) in a short private folder under /tmp, removed with the run.
"""

import ctypes
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

PR_SET_PDEATHSIG = 1
PR_SET_CHILD_SUBREAPER = 36
_libc = ctypes.CDLL(None, use_errno=True)

_OUTSIDE = {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XAUTHORITY",
            "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "SESSION_MANAGER",
            "DESKTOP_SESSION", "GSETTINGS_BACKEND"}
# Our code makes no Wayland calls of its own: a proxy freed twice is the plugin's.
_QT_FRAME_RACE = "wl_proxy_unref: Assertion `proxy->refcount > 0' failed"
_STOP_SIGNALS = (signal.SIGTERM, signal.SIGHUP, signal.SIGINT)


class DesktopError(Exception):
    pass


def _die_with_parent():
    _libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


def _descendants(root):
    """Every living process below root, parents before children."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if fields[0] != "Z":
            children.setdefault(int(fields[1]), []).append(int(entry))
    found, queue = [], [root]
    while queue:
        for child in children.get(queue.pop(0), []):
            found.append(child)
            queue.append(child)
    return found


def _reap():
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return


def _private_bus(desktop, env):
    """A session bus of the desktop's own, its socket in the runtime folder; returns its
    address."""
    socket = os.path.join(env["XDG_RUNTIME_DIR"], "bus")
    return desktop._first_line(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                "--address=unix:path=" + socket, "--print-address={fd}"],
                               env, "dbus", "dbus-daemon")


def _kwin_env(desktop, env):
    """KWin's own environment: the desktop's, without the test's Qt settings (KWin is a Qt 5
    program) and with a session bus and a short runtime folder of its own. The runtime folder
    and the KWin settings (its defaults, written out so that they hold whatever a later KWin
    defaults to) go into env too."""
    runtime = tempfile.mkdtemp(prefix="kwin.", dir="/tmp")
    desktop.extra_folders.append(runtime)
    env["XDG_RUNTIME_DIR"] = runtime
    config = env["XDG_CONFIG_HOME"]
    os.makedirs(config, exist_ok=True)
    with open(os.path.join(config, "kwinrc"), "w") as rc:
        # A utility window of an inactive program is hidden, and the focus is taken from a
        # program only as KWin's default level of focus stealing prevention allows.
        rc.write("[Windows]\nHideUtilityWindowsForInactive=true\nFocusStealingPreventionLevel=1\n")
    env["DBUS_SESSION_BUS_ADDRESS"] = _private_bus(desktop, env)
    kwin = {name: value for name, value in env.items()
            if not name.startswith("QT_") and name != "XDG_CURRENT_DESKTOP"}
    return kwin


def start_kwin_x11(desktop, env):
    """kwin_x11 managing a private Xvfb."""
    env["DISPLAY"] = desktop._xvfb("1024x768")
    kwin_env = _kwin_env(desktop, env)
    kwin = desktop._start(["kwin_x11", "--replace"], dict(kwin_env, KWIN_COMPOSE="N"), "kwin")

    def managed():
        check = subprocess.run(["xprop", "-root", "-notype", "_NET_SUPPORTING_WM_CHECK",
                                "_NET_SUPPORTED"], env=env, capture_output=True, text=True)
        return "window id" in check.stdout and "_NET_WM_ALLOWED_ACTIONS" in check.stdout

    desktop._wait_for(managed, kwin, "kwin_x11", "kwin")
    env.update(QT_QPA_PLATFORM="xcb", TOLVANE_DESKTOP_LOG=desktop._log("kwin"))


def start_kwin_wayland(desktop, env):
    """kwin_wayland with a virtual output. Debian's binary carries a file capability
    (cap_sys_resource, for its real-time scheduling), which a container without that capability
    refuses to run: a copy carries none."""
    kwin_env = _kwin_env(desktop, env)
    binary = shutil.which("kwin_wayland") or "kwin_wayland"
    # In the home, where programs may run (/tmp may be mounted noexec).
    copy = os.path.join(desktop.home, "kwin_wayland")
    try:
        shutil.copy(binary, copy)
    except OSError as error:
        raise DesktopError(f"kwin_wayland could not be copied: {error.strerror}") from None
    socket = "wayland-tolvane"
    kwin = desktop._start([copy, "--virtual", "--width", "1024", "--height", "768",
                           "--socket", socket, "--no-lockscreen", "--no-global-shortcuts",
                           "--no-kactivities"], kwin_env, "kwin")
    desktop._wait_for(lambda: os.path.exists(os.path.join(env["XDG_RUNTIME_DIR"], socket)),
                      kwin, "kwin_wayland", "kwin")
    env.update(WAYLAND_DISPLAY=socket, QT_QPA_PLATFORM="wayland",
               TOLVANE_DESKTOP_LOG=desktop._log("kwin"))


_KINDS = {"kwin-x11": start_kwin_x11, "kwin-wayland": start_kwin_wayland}


class Desktop:
    def __init__(self, kind):
        self.kind = kind
        # In the folder it runs in (the build's, under ctest), so that even a kill leaves
        # nothing elsewhere.
        self.home = tempfile.mkdtemp(prefix=f"desktop-{kind}.", dir=os.getcwd())
        self.runtime = os.path.join(self.home, "runtime")
        os.mkdir(self.runtime, 0o700)
        # Folders made elsewhere, removed with the home.
        self.extra_folders = []
        self.env = {name: value for name, value in os.environ.items()
                    if name not in _OUTSIDE and not name.startswith(("XDG_", "QT_"))}
        self.env.update({
            "HOME": self.home,
            "XDG_RUNTIME_DIR": self.runtime,
            "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
            "XDG_CACHE_HOME": os.path.join(self.home, "cache"),
            "XDG_DATA_HOME": os.path.join(self.home, "data"),
            "GSETTINGS_BACKEND": "memory",
            # No session bus but mutter's own: nothing reaches a desktop's, none is started.
            "DBUS_SESSION_BUS_ADDRESS": "disabled:",
        })
        # Qt's own variables of the caller (a theme's desktop name, a scale) are the test's.
        for name, value in os.environ.items():
            if name.startswith("QT_") or name == "XDG_CURRENT_DESKTOP":
                self.env[name] = value

    def _log(self, name):
        return os.path.join(self.home, name + ".log")

    def _start(self, argv, env, log, **kwargs):
        with open(self._log(log), "ab") as out:
            try:
                return subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=out,
                                        stderr=subprocess.STDOUT, preexec_fn=_die_with_parent,
                                        **kwargs)
            except OSError as error:
                raise DesktopError(f"{argv[0]} did not start: {error.strerror}") from None

    def _first_line(self, argv, env, log, what):
        """Starts argv with a pipe in place of {fd}; returns the first line written to it."""
        read_end, write_end = os.pipe()
        try:
            argv = [a.replace("{fd}", str(write_end)) for a in argv]
            process = self._start(argv, env, log, pass_fds=(write_end,))
            os.close(write_end)
            write_end = -1
            data = b""
            deadline = time.monotonic() + 30
            while not data.endswith(b"\n"):
                left = deadline - time.monotonic()
                ready = select.select([read_end], [], [], max(left, 0))[0] if left > 0 else []
                chunk = os.read(read_end, 256) if ready else b""
                if not chunk:
                    raise DesktopError(f"{what} did not start (log: {self._log(log)})")
                data += chunk
            return data.decode().strip()
        finally:
            os.close(read_end)
            if write_end >= 0:
                os.close(write_end)

    def _wait_for(self, condition, process, what, *logs):
        deadline = time.monotonic() + 30
        while not condition():
            if process.poll() is not None or time.monotonic() > deadline:
                # The first log with something in it.
                written = [log for log in logs if self._read(log)] or logs
                raise DesktopError(f"{what} did not start (log: {self._log(written[0])})")
            time.sleep(0.02)

    def _xvfb(self, size):
        number = self._first_line(
            ["Xvfb", "-displayfd", "{fd}", "-screen", "0", size + "x24", "-nolisten", "tcp",
             "-noreset"], self.env, "xvfb", "Xvfb")
        return ":" + number

    def start(self):
        env = dict(self.env)
        if self.kind == "x11":
            env["DISPLAY"] = self._xvfb("1024x768")
            wm = self._start(["openbox", "--sm-disable"], env, "openbox")

            def managed():
                check = subprocess.run(["xprop", "-root", "-notype", "_NET_SUPPORTING_WM_CHECK"],
                                       env=env, capture_output=True, text=True)
                return "window id" in check.stdout

            self._wait_for(managed, wm, "openbox", "openbox")
            env["QT_QPA_PLATFORM"] = "xcb"
            env["TOLVANE_DESKTOP_LOG"] = self._log("openbox")
        elif self.kind == "weston":
            nested = dict(env, DISPLAY=self._xvfb("1280x1024"))
            socket = "wayland-tolvane"
            weston = self._start(
                ["weston", "--backend=x11-backend.so", "--use-pixman", "--width=1024",
                 "--height=768", "--idle-time=0", f"--socket={socket}", "--debug",
                 "--log=" + self._log("weston")], nested, "weston-output")
            # The shell's panel comes up last; until then a window may go to a dead output.
            self._wait_for(lambda: "weston-desktop-shell" in self._read("weston") and
                           os.path.exists(os.path.join(self.runtime, socket)),
                           weston, "weston", "weston", "weston-output")
            # The X display that shows the compositor, for screenshots and real clicks.
            env.update(WAYLAND_DISPLAY=socket, QT_QPA_PLATFORM="wayland",
                       TOLVANE_DESKTOP_LOG=self._log("weston"),
                       TOLVANE_NESTED_DISPLAY=nested["DISPLAY"])
        elif self.kind == "mutter":
            bus = self._first_line(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                    "--print-address={fd}"], env, "dbus", "dbus-daemon")
            env["DBUS_SESSION_BUS_ADDRESS"] = bus
            socket = "wayland-tolvane"
            mutter = self._start(
                ["mutter", "--headless", "--wayland", "--no-x11", "--wayland-display=" + socket,
                 "--virtual-monitor", "1024x768"], env, "mutter")
            self._wait_for(lambda: "Using Wayland display" in self._read("mutter"), mutter,
                           "mutter", "mutter")
            env.update(WAYLAND_DISPLAY=socket, QT_QPA_PLATFORM="wayland",
                       TOLVANE_DESKTOP_LOG=self._log("mutter"))
        elif self.kind in _KINDS:
            _KINDS[self.kind](self, env)
            self.runtime = env["XDG_RUNTIME_DIR"]
        else:
            raise DesktopError("no such desktop: " + self.kind)
        self.env = env

    def _read(self, log):
        try:
            with open(self._log(log), errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def stop(self):
        for sig in _STOP_SIGNALS:
            signal.signal(sig, signal.SIG_IGN)
        me = os.getpid()
        for sig in (signal.SIGTERM, signal.SIGKILL):
            for pid in reversed(_descendants(me)):
                try:
                    os.kill(pid, sig)
                except ProcessLookupError:
                    pass
            deadline = time.monotonic() + 5
            while time.monotonic() < deadline:
                _reap()
                if not _descendants(me):
                    break
                time.sleep(0.02)
        _reap()
        left = _descendants(me)
        if left:
            raise DesktopError(f"processes left running: {left}")

    def show_trace(self, pid):
        """Prints what a failed Wayland test wrote to its stderr, which goes to its protocol
        trace in the runtime folder (an assertion, a crash's stack): the folder goes with the
        run. Returns that trace."""
        try:
            with open(os.path.join(self.runtime, f"wayland-trace-{pid}"),
                      errors="replace") as trace:
                lines = trace.read().splitlines()
        except OSError:
            return ""
        # Protocol lines start with a time in brackets; the last few show what led up to it.
        protocol = [i for i, line in enumerate(lines) if line.startswith("[")]
        shown = set(protocol[-12:]) | set(range(len(lines))) - set(protocol)
        print("stderr of the test (protocol shortened):", flush=True)
        for i in sorted(shown)[:400]:
            print("  " + lines[i], flush=True)
        return "\n".join(lines)

    def remove(self, keep_logs=False):
        for folder in self.extra_folders:
            shutil.rmtree(folder, ignore_errors=True)
        if not keep_logs:
            shutil.rmtree(self.home, ignore_errors=True)


def _raise_on_signal(signum, frame):
    raise KeyboardInterrupt(f"signal {signum}")


def run(kind, timeout, command):
    for sig in _STOP_SIGNALS:
        signal.signal(sig, _raise_on_signal)
    _libc.prctl(PR_SET_CHILD_SUBREAPER, 1)
    desktop = Desktop(kind)
    status = 1
    keep = False
    try:
        desktop.start()
        deadline = time.monotonic() + timeout
        for attempt in range(3):
            child = subprocess.Popen(command, env=desktop.env, stdin=subprocess.DEVNULL,
                                     preexec_fn=_die_with_parent)
            try:
                status = child.wait(max(deadline - time.monotonic(), 1))
            except subprocess.TimeoutExpired:
                print(f"FAIL: still running after {timeout} s", flush=True)
                desktop.show_trace(child.pid)
                status = 1
                break
            if status == 0:
                break
            trace = desktop.show_trace(child.pid)
            # Qt 6.4's Wayland plugin frees a frame callback twice when a window goes as the
            # compositor answers its last frame (its frame thread races the window's teardown):
            # that abort alone is Qt's, and is run again; any other failure stands.
            if _QT_FRAME_RACE not in trace or attempt == 2:
                break
            print("Qt's Wayland plugin freed one of its objects twice; running again", flush=True)
    except DesktopError as error:
        # The log it names is kept for reading.
        print(f"FAIL: {error}", flush=True)
        keep = True
    except KeyboardInterrupt as error:
        print(f"FAIL: interrupted ({error})", flush=True)
    finally:
        try:
            desktop.stop()
        except DesktopError as error:
            print(f"FAIL: {error}", flush=True)
            status = 1
        desktop.remove(keep_logs=keep)
    return status


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    sys.exit(run(sys.argv[1], float(sys.argv[2]), sys.argv[3:]))
