"""Every script of the tree tells how it is used: --help and -h print its usage and end with
status 0, and an option it does not take prints the usage on stderr, names the option and ends
with status 2. The scripts are the .sh and .py files of scripts/, tests/ and resources/, but for
the few that are sourced or loaded rather than run (NOT_RUN).

    usage_test.py SOURCE_DIR

Each runs with a PATH that holds only what reading its usage needs, in a folder and home of its
own, so that a script that ignored the option and went on to work would fail at once rather
than build, install or start anything.
"""

import os
import shutil
import subprocess
import sys
import tempfile

# The scripts' usage, as every script of the tree reads its arguments.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../scripts"))
from usage import arguments  # noqa: E402

FOLDERS = ("scripts", "tests", "resources")
NOT_RUN = {
    "tests/common/moss-sword.sh": "sourced by the scripts that drive the windows",
    "tests/wine/server-folder.sh": "sourced by every script that runs Wine",
    "tests/desktops/desktops.py": "the desktops' module, which run_on.py runs",
    "tests/accessibility/orca-customizations.py": "loaded by Orca itself",
    "scripts/usage.py": "the module with which the Python scripts read their arguments",
}
# What the scripts run before they read their arguments.
TOOLS = ("dirname", "sed")
BOGUS = "--no-such-option"
TIMEOUT = 20


def scripts(root):
    for top in FOLDERS:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs[:] = sorted(d for d in dirs if d != "__pycache__")
            for name in sorted(files):
                path = os.path.relpath(os.path.join(folder, name), root)
                if name.endswith((".sh", ".py")) and path not in NOT_RUN:
                    yield path


def run(root, path, argument, sandbox):
    command = ["/bin/bash" if path.endswith(".sh") else sys.executable,
               os.path.join(root, path), argument]
    env = {"PATH": os.path.join(sandbox, "bin"), "HOME": sandbox, "LC_ALL": "C.UTF-8",
           "PYTHONDONTWRITEBYTECODE": "1"}
    try:
        done = subprocess.run(command, cwd=sandbox, env=env, stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=TIMEOUT,
                              start_new_session=True)
    except subprocess.TimeoutExpired:
        return None, "", ""
    return done.returncode, done.stdout, done.stderr


def check(root, path, sandbox):
    faults = []
    status, usage, errors = run(root, path, "--help", sandbox)
    name = os.path.basename(path)
    if status != 0 or name not in usage:
        faults.append(f"--help: status {status}, and its output "
                      f"{'names' if name in usage else 'does not name'} {name}"
                      + (f"; it said: {errors.strip()[-300:]}" if errors.strip() else ""))
        return faults
    first = next(line for line in usage.splitlines() if line.strip())
    status, short, _ = run(root, path, "-h", sandbox)
    if status != 0 or short != usage:
        faults.append(f"-h: status {status}, and not the same output as --help")
    status, out, errors = run(root, path, BOGUS, sandbox)
    if status != 2:
        faults.append(f"{BOGUS}: status {status}, not 2")
    if BOGUS not in errors:
        faults.append(f"{BOGUS}: its message does not name the option")
    if first not in errors:
        faults.append(f"{BOGUS}: the usage is not on stderr")
    if out.strip():
        faults.append(f"{BOGUS}: wrote to stdout: {out.strip()[:200]}")
    return faults


def main():
    root = os.path.realpath(arguments(__doc__, {1})[0])
    failures, count = 0, 0
    with tempfile.TemporaryDirectory(prefix="tolvane-usage-") as sandbox:
        os.mkdir(os.path.join(sandbox, "bin"))
        for tool in TOOLS:
            os.symlink(shutil.which(tool), os.path.join(sandbox, "bin", tool))
        for path in scripts(root):
            count += 1
            faults = check(root, path, sandbox)
            for fault in faults:
                print(f"FAIL: {path}: {fault}")
            failures += 1 if faults else 0
            if not faults:
                print(f"ok: {path}")
    for path, reason in NOT_RUN.items():
        if not os.path.isfile(os.path.join(root, path)):
            print(f"FAIL: {path} is listed as not run, and is not there")
            failures += 1
    print(f"{count} scripts checked, {failures} without a proper usage")
    return 1 if failures or count == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
