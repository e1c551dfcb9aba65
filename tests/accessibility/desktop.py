"""A throw-away desktop for one test: its own X display (Xvfb), window manager (openbox),
session bus and accessibility bus, with a screen reader's setting switched on, as Orca does.

run() starts them, runs one command inside and stops everything it started, also when the
command fails or overruns its time, and when this process is interrupted or terminated. Every
process started on the way, also the ones the buses start on demand, stays below this one (it
is their subreaper), so none is left behind.

Displays are taken from TOLVANE_TEST_DISPLAYS ("21-29", or numbers separated by spaces or
commas), or else from 100 to 199; a display in use is skipped.
"""

import ctypes
import os
import random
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


_OUTSIDE_DESKTOP = {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS",
                    "AT_SPI_BUS_ADDRESS", "SESSION_MANAGER", "DESKTOP_SESSION", "GSETTINGS_BACKEND"}


class DesktopError(Exception):
    pass


def die_with_parent():
    # Runs in the child before exec: a SIGKILL of this process takes the child with it.
    _libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


def wait_for(condition, timeout, what, interval=0.05):
    """Polls condition() until it returns something true, and returns that."""
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            raise DesktopError("timed out waiting for " + what)
        time.sleep(interval)


def _candidate_displays():
    wanted = os.environ.get("TOLVANE_TEST_DISPLAYS", "").strip()
    numbers = []
    if wanted:
        for part in wanted.replace(",", " ").split():
            if "-" in part:
                first, last = part.split("-", 1)
                numbers.extend(range(int(first), int(last) + 1))
            else:
                numbers.append(int(part))
    else:
        numbers = list(range(100, 200))
    # Tests starting together try different displays first.
    start = random.randrange(len(numbers))
    return numbers[start:] + numbers[:start]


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


_HOME_PREFIX = "tolvane-a11y-"


def _alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def _remove_stale_homes():
    # Only a killed run leaves its folder behind; the number in its name is its process.
    top = tempfile.gettempdir()
    for name in os.listdir(top):
        if name.startswith(_HOME_PREFIX):
            pid = name[len(_HOME_PREFIX):].split("-", 1)[0]
            if pid.isdigit() and not _alive(int(pid)):
                shutil.rmtree(os.path.join(top, name), ignore_errors=True)


def _reap():
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return


class Desktop:
    def __init__(self, log):
        self.log = log
        self.env = None
        self.display = None
        self.home = None

    def start_process(self, argv, env, **kwargs):
        return subprocess.Popen(
            argv, env=env, stdin=subprocess.DEVNULL, preexec_fn=die_with_parent, **kwargs)

    def _read_line(self, fd, process, timeout, what):
        """The first line written to fd, or None if the process ends without one."""
        data = b""
        deadline = time.monotonic() + timeout
        while not data.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0:
                raise DesktopError("timed out waiting for " + what)
            ready, _, _ = select.select([fd], [], [], left)
            if ready:
                chunk = os.read(fd, 256)
                if not chunk:
                    return None
                data += chunk
            elif process.poll() is not None:
                return None
        return data.decode().strip()

    def start(self):
        _libc.prctl(PR_SET_CHILD_SUBREAPER, 1)
        _remove_stale_homes()
        self.home = tempfile.mkdtemp(prefix=f"{_HOME_PREFIX}{os.getpid()}-")
        runtime = os.path.join(self.home, "runtime")
        os.mkdir(runtime, 0o700)
        # Nothing of the desktop this runs in, if any, may leak in.
        env = {name: value for name, value in os.environ.items()
               if name not in _OUTSIDE_DESKTOP and not name.startswith(("XDG_", "QT_"))}
        env.update({
            "HOME": self.home,
            "XDG_RUNTIME_DIR": runtime,
            "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
            "XDG_CACHE_HOME": os.path.join(self.home, "cache"),
            "XDG_DATA_HOME": os.path.join(self.home, "data"),
            # Settings stay in memory: nothing is written, no settings service is started.
            "GSETTINGS_BACKEND": "memory",
        })
        self._start_display(env)
        env["DISPLAY"] = self.display
        self._start_session_bus(env)
        self._start_window_manager(env)
        self._switch_screen_reader_on(env)
        self.env = env

    def _start_display(self, env):
        for number in _candidate_displays():
            read_end, write_end = os.pipe()
            try:
                xvfb = self.start_process(
                    ["Xvfb", f":{number}", "-displayfd", str(write_end), "-screen", "0",
                     "1024x768x24", "-nolisten", "tcp", "-noreset"],
                    env, pass_fds=(write_end,), stdout=self.log, stderr=self.log)
                os.close(write_end)
                # Xvfb writes the number once it takes connections; it ends at once when the
                # display is in use.
                if self._read_line(read_end, xvfb, 30, "the X display") == str(number):
                    self.display = f":{number}"
                    return
            finally:
                os.close(read_end)
            xvfb.wait()
        raise DesktopError("no free X display among " + str(_candidate_displays()))

    def _start_session_bus(self, env):
        read_end, write_end = os.pipe()
        try:
            bus = self.start_process(
                ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                 f"--print-address={write_end}"],
                env, pass_fds=(write_end,), stdout=self.log, stderr=self.log)
            os.close(write_end)
            address = self._read_line(read_end, bus, 30, "the session bus")
        finally:
            os.close(read_end)
        if not address:
            raise DesktopError("the session bus did not start")
        env["DBUS_SESSION_BUS_ADDRESS"] = address

    def _start_window_manager(self, env):
        self.start_process(["openbox", "--sm-disable"], env, stdout=self.log, stderr=self.log)

        def managed():
            check = subprocess.run(
                ["xprop", "-root", "-notype", "_NET_SUPPORTING_WM_CHECK"], env=env,
                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
            return "window id" in check.stdout

        wait_for(managed, 30, "the window manager")

    def _switch_screen_reader_on(self, env):
        # Asking the accessibility bus for a property starts it; a screen reader then sets
        # ScreenReaderEnabled, which tells toolkits to expose their windows.
        def bus(*arguments):
            return subprocess.run(
                ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                 "/org/a11y/bus", *arguments],
                env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                timeout=30)

        bus("org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status",
            "string:ScreenReaderEnabled", "variant:boolean:true")
        wait_for(lambda: "boolean true" in bus(
            "org.freedesktop.DBus.Properties.Get", "string:org.a11y.Status",
            "string:ScreenReaderEnabled").stdout, 30, "the accessibility bus")

    def stop(self):
        """Stops every process below this one: gently, then for good."""
        for sig in _STOP_SIGNALS:  # a second interruption must not cut the stopping short
            signal.signal(sig, signal.SIG_IGN)
        me = os.getpid()
        for sig, grace in ((signal.SIGTERM, 5.0), (signal.SIGKILL, 5.0)):
            for pid in reversed(_descendants(me)):
                try:
                    os.kill(pid, sig)
                except ProcessLookupError:
                    pass
            deadline = time.monotonic() + grace
            while time.monotonic() < deadline:
                _reap()
                if not _descendants(me):
                    break
                time.sleep(0.02)
        _reap()
        left = _descendants(me)
        if self.home:
            shutil.rmtree(self.home, ignore_errors=True)
        if left:
            raise DesktopError(f"processes left running: {left}")


_STOP_SIGNALS = (signal.SIGTERM, signal.SIGHUP, signal.SIGINT)


def _raise_on_signal(signum, frame):
    raise KeyboardInterrupt(f"signal {signum}")


def run(command, timeout):
    """Runs command in a fresh desktop; returns its exit status."""
    for sig in _STOP_SIGNALS:
        signal.signal(sig, _raise_on_signal)
    log = tempfile.TemporaryFile()
    desktop = Desktop(log)
    status = 1
    try:
        desktop.start()
        child = desktop.start_process(command, desktop.env)
        try:
            status = child.wait(timeout)
        except subprocess.TimeoutExpired:
            print(f"FAIL: still running after {timeout} s", flush=True)
            status = 1
    except (Exception, KeyboardInterrupt) as error:
        print(f"FAIL: {type(error).__name__}: {error}", flush=True)
        status = 1
    finally:
        try:
            desktop.stop()
        except DesktopError as error:
            print(f"FAIL: {error}", flush=True)
            status = 1
        if status != 0:
            log.seek(0)
            tail = log.read().decode(errors="replace").strip().splitlines()[-40:]
            if tail:
                print("-- the desktop's own output:\n" + "\n".join(tail), flush=True)
        log.close()
    return status


if __name__ == "__main__":
    # For trying things by hand: desktop.py SECONDS COMMAND...
    sys.exit(run(sys.argv[2:], float(sys.argv[1])))
