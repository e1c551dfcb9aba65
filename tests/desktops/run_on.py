"""Runs one command on a throw-away desktop of its own, and stops everything it started.

    run_on.py KIND SECONDS COMMAND...
    run_on.py --hold STATE KIND SECONDS

KIND is one of desktops.KINDS (see desktops.py for each):
  offscreen no display: Qt's offscreen platform, in a private home and runtime folder.
  x11       Xvfb with openbox; QT_QPA_PLATFORM=xcb.
  x11-144   x11 on a screen of 144 DPI, which the desktop gives the fonts too (Xft.dpi).
  x11-a11y  x11 with a session bus and the accessibility bus, a screen reader switched on.
  weston    weston with its desktop shell, nested in a private Xvfb; QT_QPA_PLATFORM=wayland.
  mutter    GNOME's compositor, headless, on a private session bus; QT_QPA_PLATFORM=wayland.
  kwin-x11  KDE's window manager (kwin_x11, without compositing) on Xvfb, on a private
            session bus, with KWin's own defaults; QT_QPA_PLATFORM=xcb.
  kwin-wayland
            KDE's compositor (kwin_wayland --virtual) on a private session bus;
            QT_QPA_PLATFORM=wayland.
  sway      the tiling compositor, nested in a private Xvfb; QT_QPA_PLATFORM=wayland, and
            SWAYSOCK for swaymsg.
  sway-xwayland
            the same with Xwayland; QT_QPA_PLATFORM=xcb on Xwayland's DISPLAY.
  wine      x11, for the Windows tests under Wine.

The command gets the desktop's environment, and is stopped with everything else when it ends,
fails or overruns SECONDS, and when this process is interrupted or terminated. Every socket and
file of the desktop is in a private folder with a short path (see desktops.py), removed after.
A desktop that fails to start fails the run with one line naming it and its log. The compositor's
log is in TOLVANE_DESKTOP_LOG, weston's or sway's own X display in TOLVANE_NESTED_DISPLAY.

--hold starts the desktop and returns once it is up, leaving it to a holder process until that
gets a SIGTERM or SECONDS pass; STATE then holds "DISPLAY HOLDER-PID FOLDER".
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.dont_write_bytecode = True  # nothing written into the source tree

import desktops  # noqa: E402

def usage(problem=None):
    """--help and -h: the usage, status 0. A problem: it and the usage on stderr, status 2."""
    if problem is None:
        print(__doc__.strip())
        sys.exit(0)
    print(f"run_on.py: {problem}\n\n{__doc__.strip()}", file=sys.stderr)
    sys.exit(2)


if __name__ == "__main__":
    args = sys.argv[1:]
    if args[:1] in (["-h"], ["--help"]):
        usage()
    hold = args[:1] == ["--hold"]
    if hold:
        args = args[2:] if len(args) == 4 else usage("--hold takes STATE KIND SECONDS")
    if args[:1] and args[0].startswith("-"):
        usage(f"unknown option '{args[0]}'")
    if len(args) < (2 if hold else 3):
        usage("wrong number of arguments")
    if args[0] not in desktops.KINDS:
        usage(f"no desktop kind '{args[0]}' (one of {', '.join(desktops.KINDS)})")
    try:
        seconds = float(args[1])
    except ValueError:
        usage(f"SECONDS is not a number: '{args[1]}'")
    if hold:
        sys.exit(desktops.hold(args[0], sys.argv[2], seconds))
    sys.exit(desktops.run(args[0], seconds, args[2:]))
