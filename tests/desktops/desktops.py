"""Every throw-away desktop the tests and scripts run on, started the one way.

A desktop kind is one class below with a `kind` name and a start(); KINDS lists them, and
run_on.py starts one by name. What every kind shares lives in Desktop:

- One private folder per desktop, made with mkdtemp (mode 0700) in $TMPDIR, or in /tmp when
  $TMPDIR is unset or too long for a Unix socket: its home, XDG_RUNTIME_DIR, logs and every
  socket of its servers are in it, whatever the path of the clone or build. The folder goes
  with the desktop; one left by a killed run is removed by the next (its name carries the
  process that made it).
- Display numbers from the X server itself (-displayfd): none are scanned or guessed.
- Nothing of the desktop it is started from: no display, bus or XDG_ folder of the caller's.
- This process is the subreaper of everything started on the way, also what the buses start
  on demand; stop() ends all of it, gently first (an X server removes its socket then), and a
  SIGKILL of this process takes its children with it.
- A server that does not start fails with one line naming it and its log's last words.

The known retries of the tests are listed in tests/retries.txt (see retry_bound()).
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

HERE = os.path.dirname(os.path.abspath(__file__))
RETRIES = os.path.join(os.path.dirname(HERE), "retries.txt")

# A Unix socket's path has 108 bytes with its terminating null. The longest name a server of
# ours puts in a desktop's folder (atk-bridge's and the accessibility bus's, in at-spi/) is
# under 40 characters; a base folder up to this long leaves them room. It also keeps
# XDG_CONFIG_HOME under 93 characters, from which on fontconfig 2.14 leaks the names it makes
# for its <include prefix="xdg"> (which fails every test under LeakSanitizer).
SOCKET_PATH_MAX = 107
_BASE_MAX = 32
_FOLDER_PREFIX = "tolvane-"

_OUTSIDE = {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XAUTHORITY",
            "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "SESSION_MANAGER",
            "DESKTOP_SESSION", "GSETTINGS_BACKEND", "TOLVANE_RETRY_LOG"}
STOP_SIGNALS = (signal.SIGTERM, signal.SIGHUP, signal.SIGINT)
START_TIMEOUT = 30


class DesktopError(Exception):
    pass


def die_with_parent():
    """For preexec_fn: a SIGKILL of this process takes the child with it."""
    _libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


def end_with_parent():
    """For an X server: ended gently, it removes its socket in /tmp/.X11-unix."""
    _libc.prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def wait_for(condition, timeout, what, interval=0.02):
    """Polls condition() until it returns something true, and returns that."""
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            raise DesktopError("timed out waiting for " + what)
        time.sleep(interval)


# -- the known retries ----------------------------------------------------------------------

def retries(path=RETRIES):
    """{name: (bound, unit, site, reason)} from the list beside the tests."""
    found, name = {}, None
    with open(path, encoding="utf-8") as f:
        for line in f:
            if not line.strip() or line.startswith("#"):
                continue
            if line[0].isspace():
                if name is None:
                    raise ValueError(f"{path}: a reason before any retry")
                bound, unit, site, reason = found[name]
                found[name] = (bound, unit, site, (reason + " " + line.strip()).strip())
                continue
            fields = line.split()
            if len(fields) != 4 or not fields[1].isdigit():
                raise ValueError(f"{path}: not NAME BOUND UNIT SITE: {line.strip()}")
            name = fields[0]
            found[name] = (int(fields[1]), fields[2], fields[3], "")
    return found


def retry_bound(name):
    return retries()[name][0]


def note_retry(name, detail, log=None):
    """Says that a known retry was used, and notes it for the desktop's summary."""
    line = f"retry used: {name}: {detail}"
    print(line, flush=True)
    log = log or os.environ.get("TOLVANE_RETRY_LOG")
    if log:
        with open(log, "a", encoding="utf-8") as f:
            f.write(line + "\n")


# -- the private folder ---------------------------------------------------------------------

def short_base():
    """$TMPDIR when it leaves the sockets room, else /tmp."""
    base = os.environ.get("TMPDIR", "")
    if base and os.path.isabs(base) and len(base) <= _BASE_MAX and os.path.isdir(base):
        return base
    return "/tmp"


def _alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


_MADE_BY = ".made-by"


def _pid_namespace():
    """This process's PID namespace: a process number means something only within it."""
    try:
        return os.stat("/proc/self/ns/pid").st_ino
    except OSError:
        return 0


def sweep_stale(base):
    """Removes the folders that killed runs of this user left: the number in a folder's name
    is the process that made it. A folder made in another PID namespace (an Orca test's, or a
    Debian root's, which share the folder) is left alone, since its process cannot be seen from
    here."""
    try:
        names = os.listdir(base)
    except OSError:
        return
    for name in names:
        parts = name.split("-")
        if not name.startswith(_FOLDER_PREFIX) or len(parts) < 4 or not parts[-2].isdigit():
            continue
        path = os.path.join(base, name)
        try:
            if os.lstat(path).st_uid != os.getuid():
                continue
            with open(os.path.join(path, _MADE_BY), encoding="ascii") as made_by:
                pid, namespace = (int(field) for field in made_by.read().split())
            if namespace != _pid_namespace() or _alive(pid):
                continue
        except (OSError, ValueError):
            continue
        shutil.rmtree(path, ignore_errors=True)


def private_folder(label):
    """A new folder of this user's alone, with a short path, for one desktop or run."""
    base = short_base()
    sweep_stale(base)
    try:
        folder = tempfile.mkdtemp(prefix=f"{_FOLDER_PREFIX}{label}-{os.getpid()}-", dir=base)
    except OSError as error:
        raise DesktopError(f"cannot make a private folder in {base}: {error.strerror}") from None
    os.chmod(folder, 0o700)
    with open(os.path.join(folder, _MADE_BY), "w", encoding="ascii") as made_by:
        made_by.write(f"{os.getpid()} {_pid_namespace()}\n")
    return folder


# -- processes ------------------------------------------------------------------------------

def descendants(root):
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


def reap():
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return


def stop_everything_below():
    """Ends every process below this one: gently, then for good."""
    for sig in STOP_SIGNALS:  # a second interruption must not cut the stopping short
        signal.signal(sig, signal.SIG_IGN)
    me = os.getpid()
    for sig in (signal.SIGTERM, signal.SIGKILL):
        for pid in reversed(descendants(me)):
            try:
                os.kill(pid, sig)
            except ProcessLookupError:
                pass
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            reap()
            if not descendants(me):
                break
            time.sleep(0.02)
    reap()
    left = descendants(me)
    if left:
        raise DesktopError(f"processes left running: {left}")


# -- the desktops ---------------------------------------------------------------------------

class Desktop:
    """What every kind shares; a kind adds its servers in start()."""

    kind = None
    screen = "1280x1024"
    dpi = 96

    def __init__(self):
        _libc.prctl(PR_SET_CHILD_SUBREAPER, 1)
        self.folder = private_folder(self.kind)
        self.home = os.path.join(self.folder, "home")
        self.runtime = os.path.join(self.folder, "run")
        os.mkdir(self.home, 0o700)
        os.mkdir(self.runtime, 0o700)
        self.env = {name: value for name, value in os.environ.items()
                    if name not in _OUTSIDE and not name.startswith(("XDG_", "QT_"))}
        self.env.update({
            "HOME": self.home,
            "XDG_RUNTIME_DIR": self.runtime,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local", "share"),
            # Settings stay in memory: nothing is written, no settings service is started.
            "GSETTINGS_BACKEND": "memory",
            # No session bus but a desktop's own: nothing reaches the caller's.
            "DBUS_SESSION_BUS_ADDRESS": "disabled:",
            "TOLVANE_RETRY_LOG": os.path.join(self.folder, "retries.log"),
        })
        # Qt's own variables of the caller (a theme's desktop name, a scale) are the test's.
        for name, value in os.environ.items():
            if name.startswith("QT_") or name == "XDG_CURRENT_DESKTOP":
                self.env[name] = value

    def start(self):
        raise NotImplementedError

    # -- for the kinds --

    def log(self, name):
        return os.path.join(self.folder, name + ".log")

    def read_log(self, name):
        try:
            with open(self.log(name), errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def failed(self, what, *logs):
        """The one line for a server that did not start: its log's last words."""
        for name in logs:
            lines = [line.strip() for line in self.read_log(name).splitlines() if line.strip()]
            if lines:
                return DesktopError(f"{what} did not start: {lines[-1]} "
                                    f"(log {name}.log, shown below)")
        return DesktopError(f"{what} did not start, and said nothing")

    def spawn(self, argv, log, env=None, on_parent_death=die_with_parent, **kwargs):
        with open(self.log(log), "ab") as out:
            try:
                return subprocess.Popen(argv, env=env or self.env, stdin=subprocess.DEVNULL,
                                        stdout=out, stderr=subprocess.STDOUT,
                                        preexec_fn=on_parent_death, **kwargs)
            except OSError as error:
                raise DesktopError(f"{argv[0]} did not start: {error.strerror}") from None

    def first_line(self, argv, log, what, env=None, **kwargs):
        """Starts argv with a pipe in place of {fd}; returns the first line written to it."""
        read_end, write_end = os.pipe()
        try:
            argv = [a.replace("{fd}", str(write_end)) for a in argv]
            process = self.spawn(argv, log, env, pass_fds=(write_end,), **kwargs)
            os.close(write_end)
            write_end = -1
            data = b""
            deadline = time.monotonic() + START_TIMEOUT
            while not data.endswith(b"\n"):
                left = deadline - time.monotonic()
                ready = select.select([read_end], [], [], left)[0] if left > 0 else []
                chunk = os.read(read_end, 256) if ready else b""
                if not chunk:
                    process.poll()
                    raise self.failed(what, log)
                data += chunk
            return data.decode().strip()
        finally:
            os.close(read_end)
            if write_end >= 0:
                os.close(write_end)

    def wait_until(self, condition, process, what, *logs):
        deadline = time.monotonic() + START_TIMEOUT
        while not condition():
            if process.poll() is not None or time.monotonic() > deadline:
                raise self.failed(what, *logs)
            time.sleep(0.02)

    def socket_path(self, name):
        path = os.path.join(self.runtime, name)
        if len(path) > SOCKET_PATH_MAX:  # only a changed rule above can make it so
            raise DesktopError(f"the socket path {path} is longer than {SOCKET_PATH_MAX} bytes")
        return path

    def xvfb(self, size=None):
        """A private X server; returns its display."""
        number = self.first_line(
            ["Xvfb", "-displayfd", "{fd}", "-screen", "0", (size or self.screen) + "x24",
             "-dpi", str(self.dpi), "-nolisten", "tcp", "-noreset"], "xvfb", "Xvfb", on_parent_death=end_with_parent)
        return ":" + number

    def openbox(self, env):
        """openbox on env's display, once it manages it."""
        wm = self.spawn(["openbox", "--sm-disable"], "openbox", env)

        def managed():
            check = subprocess.run(["xprop", "-root", "-notype", "_NET_SUPPORTING_WM_CHECK"],
                                   env=env, stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL, text=True)
            return "window id" in check.stdout

        self.wait_until(managed, wm, "openbox", "openbox")

    def session_bus(self, env):
        # In the desktop's folder, not among everyone's in /tmp.
        env["DBUS_SESSION_BUS_ADDRESS"] = self.first_line(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address={fd}",
             "--address=unix:dir=" + self.runtime], "dbus", "dbus-daemon", env)

    # -- after the run --

    def retries_used(self):
        try:
            with open(self.env["TOLVANE_RETRY_LOG"], encoding="utf-8") as f:
                return [line.rstrip("\n") for line in f if line.strip()]
        except OSError:
            return []

    def show_logs(self, lines=15):
        for name in sorted(os.listdir(self.folder)):
            if name.endswith(".log") and name != "retries.log":
                tail = self.read_log(name[:-4]).strip().splitlines()[-lines:]
                if tail:
                    print(f"-- {name}:\n" + "\n".join("   " + line for line in tail),
                          flush=True)

    def show_trace(self, pid):
        """Prints what a failed Wayland test wrote to its stderr, which goes to its protocol
        trace in the runtime folder (an assertion, a crash's stack), and returns it."""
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

    def stop(self):
        stop_everything_below()

    def remove(self):
        shutil.rmtree(self.folder, ignore_errors=True)


class Offscreen(Desktop):
    """No display at all: Qt's offscreen platform, in a private home and runtime folder (which
    Qt would otherwise make as /tmp/runtime-USER, and leave)."""

    kind = "offscreen"

    def start(self):
        self.env["QT_QPA_PLATFORM"] = "offscreen"


class X11(Desktop):
    """Xvfb with openbox; QT_QPA_PLATFORM=xcb."""

    kind = "x11"

    def start(self):
        self.env["DISPLAY"] = self.xvfb()
        self.openbox(self.env)
        self.env.update(QT_QPA_PLATFORM="xcb", TOLVANE_DESKTOP_LOG=self.log("openbox"))


class X11At144(X11):
    """x11 on a screen of 144 DPI, which the desktop also gives the fonts (Xft.dpi), as desktops
    with a font DPI setting do."""

    kind = "x11-144"
    dpi = 144

    def start(self):
        super().start()
        subprocess.run(["xprop", "-root", "-f", "RESOURCE_MANAGER", "8s", "-set",
                        "RESOURCE_MANAGER", f"Xft.dpi:\t{self.dpi}\n"], env=self.env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


class X11Accessible(X11):
    """x11 with a session bus and the accessibility bus, a screen reader's setting switched on
    as Orca does, so that toolkits expose their windows."""

    kind = "x11-a11y"
    screen = "1024x768"

    def start(self):
        self.env["DISPLAY"] = self.xvfb()
        self.session_bus(self.env)
        self.openbox(self.env)
        env = self.env

        # Asking the accessibility bus for a property starts it.
        def bus(*arguments):
            return subprocess.run(
                ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                 "/org/a11y/bus", *arguments],
                env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                timeout=START_TIMEOUT)

        bus("org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status",
            "string:ScreenReaderEnabled", "variant:boolean:true")
        wait_for(lambda: "boolean true" in bus(
            "org.freedesktop.DBus.Properties.Get", "string:org.a11y.Status",
            "string:ScreenReaderEnabled").stdout, START_TIMEOUT, "the accessibility bus")
        self.env["QT_QPA_PLATFORM"] = "xcb"


class Weston(Desktop):
    """Debian's weston with its desktop shell, nested in a private Xvfb (whose keyboard and
    pointer give the compositor a seat; headless weston has none, and Qt's Wayland plugin ends
    the program on the first key event without one); QT_QPA_PLATFORM=wayland. Its X display,
    for screenshots and real clicks, is in TOLVANE_NESTED_DISPLAY."""

    kind = "weston"
    socket = "wayland-tolvane"

    def start(self):
        nested = dict(self.env, DISPLAY=self.xvfb())
        self.socket_path(self.socket)
        weston = self.spawn(
            ["weston", "--backend=x11-backend.so", "--use-pixman", "--width=1024",
             "--height=768", "--idle-time=0", f"--socket={self.socket}", "--debug",
             "--log=" + self.log("weston")], "weston-output", nested)
        # The shell's panel comes up last; until then a window may go to a dead output.
        self.wait_until(lambda: "weston-desktop-shell" in self.read_log("weston") and
                        os.path.exists(os.path.join(self.runtime, self.socket)),
                        weston, "weston", "weston", "weston-output")
        self.env.update(WAYLAND_DISPLAY=self.socket, QT_QPA_PLATFORM="wayland",
                        TOLVANE_DESKTOP_LOG=self.log("weston"),
                        TOLVANE_NESTED_DISPLAY=nested["DISPLAY"])


class Mutter(Desktop):
    """GNOME's compositor, headless with a virtual monitor, on a private session bus;
    QT_QPA_PLATFORM=wayland."""

    kind = "mutter"
    socket = "wayland-tolvane"

    def start(self):
        self.session_bus(self.env)
        self.socket_path(self.socket)
        mutter = self.spawn(
            ["mutter", "--headless", "--wayland", "--no-x11", "--wayland-display=" + self.socket,
             "--virtual-monitor", "1024x768"], "mutter")
        self.wait_until(lambda: "Using Wayland display" in self.read_log("mutter"), mutter,
                        "mutter", "mutter")
        self.env.update(WAYLAND_DISPLAY=self.socket, QT_QPA_PLATFORM="wayland",
                        TOLVANE_DESKTOP_LOG=self.log("mutter"))


class KWin(Desktop):
    """What KDE's KWin kinds share: a session bus of the desktop's own, and KWin's defaults
    written out, so that they hold whatever a later KWin defaults to."""

    def kwin_env(self):
        """KWin's own environment: the desktop's, without the test's Qt settings (KWin is a
        Qt 5 program)."""
        os.makedirs(self.env["XDG_CONFIG_HOME"], exist_ok=True)
        with open(os.path.join(self.env["XDG_CONFIG_HOME"], "kwinrc"), "w") as rc:
            # A utility window of an inactive program is hidden, and the focus is taken from a
            # program only as KWin's default level of focus stealing prevention allows.
            rc.write("[Windows]\nHideUtilityWindowsForInactive=true\n"
                     "FocusStealingPreventionLevel=1\n")
        self.session_bus(self.env)
        return {name: value for name, value in self.env.items()
                if not name.startswith("QT_") and name != "XDG_CURRENT_DESKTOP"}


class KWinX11(KWin):
    """KDE's window manager (kwin_x11, without compositing) on Xvfb, on a private session bus;
    QT_QPA_PLATFORM=xcb."""

    kind = "kwin-x11"
    screen = "1024x768"

    def start(self):
        self.env["DISPLAY"] = self.xvfb()
        kwin = self.spawn(["kwin_x11", "--replace"], "kwin", dict(self.kwin_env(), KWIN_COMPOSE="N"))

        def managed():
            check = subprocess.run(["xprop", "-root", "-notype", "_NET_SUPPORTING_WM_CHECK",
                                    "_NET_SUPPORTED"], env=self.env, capture_output=True,
                                   text=True)
            return "window id" in check.stdout and "_NET_WM_ALLOWED_ACTIONS" in check.stdout

        self.wait_until(managed, kwin, "kwin_x11", "kwin")
        self.env.update(QT_QPA_PLATFORM="xcb", TOLVANE_DESKTOP_LOG=self.log("kwin"))


class KWinWayland(KWin):
    """KDE's compositor (kwin_wayland --virtual) on a private session bus;
    QT_QPA_PLATFORM=wayland. Debian's binary carries a file capability (cap_sys_resource, for its
    real-time scheduling), which a container without that capability refuses to run: a copy in
    the desktop's home carries none."""

    kind = "kwin-wayland"
    socket = "wayland-tolvane"

    def start(self):
        kwin_env = self.kwin_env()
        binary = shutil.which("kwin_wayland") or "kwin_wayland"
        copy = os.path.join(self.home, "kwin_wayland")
        try:
            shutil.copy(binary, copy)
        except OSError as error:
            raise DesktopError(f"kwin_wayland could not be copied: {error.strerror}") from None
        self.socket_path(self.socket)
        kwin = self.spawn([copy, "--virtual", "--width", "1024", "--height", "768",
                           "--socket", self.socket, "--no-lockscreen", "--no-global-shortcuts",
                           "--no-kactivities"], "kwin", kwin_env)
        self.wait_until(lambda: os.path.exists(os.path.join(self.runtime, self.socket)), kwin,
                        "kwin_wayland", "kwin")
        self.env.update(WAYLAND_DISPLAY=self.socket, QT_QPA_PLATFORM="wayland",
                        TOLVANE_DESKTOP_LOG=self.log("kwin"))


class Sway(Desktop):
    """The tiling compositor, nested in a private Xvfb for its seat as weston is;
    QT_QPA_PLATFORM=wayland. sway refuses to run as root: run by root, it runs as an ordinary
    user of a user namespace of its own (still root outside, so that what it makes is ours and
    it can gain no root back), or as nobody where no user namespace can be made (some
    containers forbid them). SWAYSOCK names its IPC socket, for swaymsg; its X display, for
    screenshots and real clicks, is in TOLVANE_NESTED_DISPLAY."""

    kind = "sway"
    xwayland = False

    def as_ordinary_user(self, folder):
        """The command's start, and whether its user is another one than ours."""
        if os.geteuid() != 0:
            return [], False
        namespace = ["unshare", "--user", "--map-user=1000", "--map-group=1000", "--"]
        if subprocess.run(namespace + ["true"], stdin=subprocess.DEVNULL,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0:
            return namespace, False
        os.chown(folder, 65534, 65534)
        return ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"], True

    def start(self):
        # A folder of sway's own, which nobody may be given; it goes with the desktop's.
        folder = os.path.join(self.folder, "sway")
        os.mkdir(folder, 0o700)
        user, another = self.as_ordinary_user(folder)
        if another:
            os.chmod(self.folder, 0o711)  # nobody passes through to its own folder
        config = os.path.join(folder, "config")
        with open(config, "w") as out:
            # Debian's own answer to a window's activation request, whatever a later default.
            out.write("focus_on_window_activation urgent\n")
            if self.xwayland:
                # Xwayland lets in its own user alone.
                grant = "xhost +si:localuser:root > /dev/null && " if another else ""
                out.write("xwayland force\n"
                          f"exec {grant}printenv DISPLAY > {folder}/display.new && "
                          f"mv {folder}/display.new {folder}/display\n")
            else:
                out.write("xwayland disable\n")
        nested = dict(self.env, DISPLAY=self.xvfb(), HOME=folder, XDG_RUNTIME_DIR=folder,
                      WLR_BACKENDS="x11", WLR_RENDERER="pixman", WLR_X11_OUTPUTS="1")
        sway = self.spawn(user + ["sway", "--debug", "--config", config], "sway", nested)

        def sockets(prefix, suffix):
            return [name for name in os.listdir(folder)
                    if name.startswith(prefix) and name.endswith(suffix)]

        def wayland():
            return [name for name in sockets("wayland-", "") if not name.endswith(".lock")]

        def ready():
            # The IPC socket comes after the Wayland one.
            if not sockets("sway-ipc.", ".sock") or not wayland():
                return False
            return not self.xwayland or os.path.exists(os.path.join(folder, "display"))

        self.wait_until(ready, sway, "sway", "sway")
        # By their full paths: the command keeps the desktop's runtime folder.
        self.env.update(WAYLAND_DISPLAY=os.path.join(folder, wayland()[0]),
                        SWAYSOCK=os.path.join(folder, sockets("sway-ipc.", ".sock")[0]),
                        QT_QPA_PLATFORM="wayland", TOLVANE_DESKTOP_LOG=self.log("sway"),
                        TOLVANE_NESTED_DISPLAY=nested["DISPLAY"])
        if self.xwayland:
            with open(os.path.join(folder, "display")) as display:
                self.env["DISPLAY"] = display.read().strip()

            def managed():
                check = subprocess.run(["xprop", "-root", "-notype", "_NET_SUPPORTING_WM_CHECK"],
                                       env=self.env, capture_output=True, text=True)
                return "window id" in check.stdout

            self.wait_until(managed, sway, "Xwayland under sway", "sway")
            self.env["QT_QPA_PLATFORM"] = "xcb"


class SwayXwayland(Sway):
    """sway with Xwayland, the tool on xcb on Xwayland's DISPLAY."""

    kind = "sway-xwayland"
    xwayland = True


class Wine(X11):
    """The display with a window manager that the Windows tests share under Wine, held open
    from the suite's set-up to its clean-up (run_on.py --hold, from tests/wine/display.sh).
    Wine's own server is display.sh's: every Wine program of the suite must find it."""

    kind = "wine"


KINDS = {desktop.kind: desktop for desktop in (Offscreen, X11, X11At144, X11Accessible, Weston,
                                               Mutter, KWinX11, KWinWayland, Sway, SwayXwayland,
                                               Wine)}


def make(kind):
    if kind not in KINDS:
        raise DesktopError(f"no such desktop: {kind} (one of {', '.join(KINDS)})")
    return KINDS[kind]()


def _raise_on_signal(signum, frame):
    raise KeyboardInterrupt(f"signal {signum}")


# Our code makes no Wayland calls of its own: a proxy freed twice is the plugin's.
_QT_FRAME_RACE = "wl_proxy_unref: Assertion `proxy->refcount > 0' failed"
_SWAY_MAPPED_VIEW = "Tried to destroy a mapped view"


def run(kind, timeout, command):
    """Runs command on a fresh desktop of the kind; returns its exit status. Everything it
    started is stopped and its folder removed, also on a failure, an overrun or a signal."""
    for sig in STOP_SIGNALS:
        signal.signal(sig, _raise_on_signal)
    deadline = time.monotonic() + timeout
    used = []
    fresh = retry_bound("sway-mapped-view")
    for desktop_attempt in range(fresh + 1):
        status, crashed = _run_once(kind, deadline, timeout, command, used)
        if status == 0 or not crashed or desktop_attempt == fresh:
            return status
        # sway 1.7 itself aborts now and then as a program's windows go at its end: that
        # crash alone runs the command again, on a fresh desktop.
        note_retry("sway-mapped-view", f"sway aborted ({_SWAY_MAPPED_VIEW}); again on a fresh "
                   f"desktop, run {desktop_attempt + 2} of at most {fresh + 1}")
        used.append(f"retry used: sway-mapped-view: run {desktop_attempt + 2}")
    return status


def _run_once(kind, deadline, timeout, command, used_before):
    """One desktop and the command on it: (exit status, whether sway crashed under it)."""
    desktop = None
    status = 1
    crashed = False
    try:
        desktop = make(kind)
        desktop.start()
        reruns = retry_bound("wayland-double-free")
        for attempt in range(reruns + 1):
            child = subprocess.Popen(command, env=desktop.env, stdin=subprocess.DEVNULL,
                                     preexec_fn=die_with_parent)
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
            # compositor answers its last frame: that abort alone is Qt's, and is run again.
            if _QT_FRAME_RACE not in trace or attempt == reruns:
                break
            note_retry("wayland-double-free", f"Qt's Wayland plugin freed one of its objects "
                       f"twice; run {attempt + 2} of at most {reruns + 1}",
                       desktop.env["TOLVANE_RETRY_LOG"])
        crashed = status != 0 and kind.startswith("sway") and \
            _SWAY_MAPPED_VIEW in desktop.read_log("sway")
    except DesktopError as error:
        print(f"FAIL: {error}", flush=True)
    except KeyboardInterrupt as error:
        print(f"FAIL: interrupted ({error})", flush=True)
    finally:
        if desktop is not None:
            try:
                desktop.stop()
            except DesktopError as error:
                print(f"FAIL: {error}", flush=True)
                status = 1
            if status != 0:
                desktop.show_logs()
                used = used_before + desktop.retries_used()
                print("retries used in this run:" +
                      ("".join("\n  " + line for line in used) if used else " none"), flush=True)
            desktop.remove()
    return status, crashed


def hold(kind, state, seconds):
    """Starts a desktop that outlives this call, for a suite's set-up and clean-up steps:
    returns once it is up, with "DISPLAY PID FOLDER" in the file state; the holder (PID) keeps
    it until a SIGTERM, or for at most seconds, and then stops it and removes its folder."""
    read_end, write_end = os.pipe()
    pid = os.fork()
    if pid:
        os.close(write_end)
        with os.fdopen(read_end, errors="replace") as answer:
            line = answer.readline().strip()
            if line == "ready":
                return 0
            # The one line, then the servers' logs.
            print(f"FAIL: {line or 'the desktop holder ended'}\n{answer.read()}",
                  file=sys.stderr, end="", flush=True)
            return 1
    # The holder: out of the caller's session and pipes, so that a test runner does not wait
    # for it.
    os.close(read_end)
    os.setsid()
    null = os.open(os.devnull, os.O_RDWR)
    for fd in (0, 1, 2):
        os.dup2(null, fd)
    for sig in STOP_SIGNALS:
        signal.signal(sig, _raise_on_signal)
    desktop = None
    status = 1
    try:
        desktop = make(kind)
        desktop.start()
        with open(state + ".new", "w") as f:
            f.write(f"{desktop.env['DISPLAY']} {os.getpid()} {desktop.folder}\n")
        os.replace(state + ".new", state)
        os.write(write_end, b"ready\n")
        os.close(write_end)
        write_end = -1
        time.sleep(seconds)
        status = 0
    except (DesktopError, OSError) as error:
        if write_end >= 0:
            os.dup2(write_end, 1)
            print(error, flush=True)
            if desktop is not None:
                desktop.show_logs()
            os.dup2(null, 1)
    except KeyboardInterrupt:
        status = 0
    finally:
        if write_end >= 0:
            os.close(write_end)
        if desktop is not None:
            try:
                desktop.stop()
            except DesktopError:
                status = 1
            desktop.remove()
        try:
            with open(state) as f:
                if f.read().split()[1:2] == [str(os.getpid())]:
                    os.remove(state)
        except (OSError, IndexError):
            pass
        os._exit(status)
