"""The scripts' usage: what a Python script of the tree does with its arguments before anything
else. Imported, never run."""

import os
import sys


def arguments(usage, counts, options=()):
    """The arguments, of one of the numbers in counts, but for the options given. --help and -h
    print the usage (the script's docstring) and end with status 0; an unknown option or a
    wrong count prints it on stderr, after the problem, and ends with status 2."""
    args = sys.argv[1:]
    if args[:1] in (["-h"], ["--help"]):
        print(usage.strip())
        sys.exit(0)
    unknown = [a for a in args if a.startswith("-") and a not in options]
    if unknown or len([a for a in args if a not in options]) not in counts:
        problem = f"unknown option '{unknown[0]}'" if unknown else "wrong number of arguments"
        print(f"{os.path.basename(sys.argv[0])}: {problem}\n\n{usage.strip()}", file=sys.stderr)
        sys.exit(2)
    return args
