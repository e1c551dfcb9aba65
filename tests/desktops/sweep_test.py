"""What a new desktop's stale-folder sweep removes: only a folder of this user's whose process,
as it says it, is gone from this PID namespace. A folder made in another PID namespace that
shares the folder (an Orca test's, whose process numbers start again) is kept, as is one that
does not say who made it.

    sweep_test.py   (takes no arguments)
"""

import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True

import desktops  # noqa: E402

# The scripts' usage, as every script of the tree reads its arguments.
sys.path.insert(0, os.path.join(HERE, "../../scripts"))
from usage import arguments  # noqa: E402


def gone_pid():
    child = subprocess.Popen(["true"])
    child.wait()
    return child.pid


# name, the process its marker names, its namespace (None: no marker), swept
CASES = [
    ("ours, its process gone", gone_pid, desktops._pid_namespace, True),
    ("ours, its process running", os.getpid, desktops._pid_namespace, False),
    ("another namespace's, its number unknown here", gone_pid,
     lambda: desktops._pid_namespace() + 1, False),
    ("without a marker", gone_pid, None, False),
]


def main():
    arguments(__doc__, {0})
    failures = 0
    with tempfile.TemporaryDirectory(prefix="tolvane-sweep-test-") as base:
        folders = []
        for number, (name, pid, namespace, swept) in enumerate(CASES):
            folder = os.path.join(base, f"{desktops._FOLDER_PREFIX}case{number}-{pid()}-abcdefgh")
            os.mkdir(folder)
            if namespace:
                with open(os.path.join(folder, desktops._MADE_BY), "w", encoding="ascii") as f:
                    f.write(f"{pid()} {namespace()}\n")
            folders.append((name, folder, swept))
        desktops.sweep_stale(base)
        for name, folder, swept in folders:
            if os.path.isdir(folder) == swept:
                print(f"FAIL: {name}: {'kept' if swept else 'swept'}")
                failures += 1
            else:
                print(f"ok: {name}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
