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

if __name__ == "__main__":
    if len(sys.argv) == 5 and sys.argv[1] == "--hold":
        sys.exit(desktops.hold(sys.argv[3], sys.argv[2], float(sys.argv[4])))
    if len(sys.argv) < 4 or sys.argv[1].startswith("-"):
        sys.exit(__doc__)
    sys.exit(desktops.run(sys.argv[1], float(sys.argv[2]), sys.argv[3:]))
