"""The list of known retries (tests/retries.txt) and the places that use them agree.

    retries_test.py   (takes no arguments)

Every retry listed reads well, names a site that exists and reads its bound from the list by
its name; every name a site asks the list for is listed. A retry added without its line, or a
line left after its retry went, fails here.
"""

import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True

import desktops  # noqa: E402

# The scripts' usage, as every script of the tree reads its arguments.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../scripts"))
from usage import arguments  # noqa: E402

# How each language asks the list for a bound.
ASKED = re.compile(r'retry_bound\("([\w-]+)"\)|RetryBound\("([\w-]+)"\)|'
                   r"awk '\$1 == \"([\w-]+)\"")


# Sites that do not read the list yet, each with the bound it keeps meanwhile.
NOT_YET_READ = {}


def asked_in(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return {next(g for g in m.groups() if g) for m in ASKED.finditer(f.read())}


def main():
    arguments(__doc__, {0})
    failures = []
    listed = desktops.retries()
    for name, (bound, unit, site, reason) in listed.items():
        path = os.path.join(TOP, site)
        if unit not in ("retries", "seconds"):
            failures.append(f"{name}: the unit {unit!r} is neither retries nor seconds")
        if not reason:
            failures.append(f"{name}: no reason given")
        if not os.path.isfile(path):
            failures.append(f"{name}: its site {site} does not exist")
        elif name not in asked_in(path) and name not in NOT_YET_READ:
            failures.append(f"{name}: {site} does not read its bound from the list")
        elif name in asked_in(path) and name in NOT_YET_READ:
            failures.append(f"{name}: {site} reads the list now; take it off NOT_YET_READ")
    for folder, _, names in os.walk(os.path.join(TOP, "tests")):
        for file in names:
            if file.endswith((".py", ".sh", ".cpp", ".h")) and file != "retries_test.py":
                path = os.path.join(folder, file)
                for name in asked_in(path) - set(listed):
                    failures.append(f"{os.path.relpath(path, TOP)} asks for {name}, "
                                    f"which is not listed")
    for failure in failures:
        print("FAIL: " + failure)
    print(f"{len(listed)} retries listed: {', '.join(listed)}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
