#!/usr/bin/env bash
# Checks that the build is reproducible: builds the commit at HEAD a second time, in a fresh
# clone at another path, with its files given other times, another umask, time zone and locale,
# and checks that it gives byte for byte the packages of the build already in this tree: the .deb
# of the default preset (after scripts/package-check.sh) and, when they have been built (by
# scripts/windows.sh), the Windows zip and installer. On a difference it names the package and
# the first member and field that differ. Any difference fails the check.
# Usage: scripts/reproducible.sh [--keep]   (--keep leaves the second build's folder for a look)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
usage() { sed -n '2,/^set -/{/^set -/d;s/^# \{0,1\}//;p;}' scripts/reproducible.sh; }
case "${1:-}" in
  -h | --help) usage; exit 0 ;;
  '' | --keep) ;;
  *) echo "reproducible.sh: unknown option '$1'" >&2; usage >&2; exit 2 ;;
esac
for tool in git cmake cpack cmp sha256sum python3; do
  command -v "$tool" >/dev/null || { echo "reproducible.sh: $tool is missing" >&2; exit 1; }
done

# The packages of the first build, each folder's SHA256SUMS naming them.
folders=(build/default)
ls build/windows/*.zip build/windows/*-setup.exe >/dev/null 2>&1 && folders+=(build/windows)
for folder in "${folders[@]}"; do
  [ -s "$folder/SHA256SUMS" ] || [ "$folder" = build/windows ] ||
    { echo "reproducible.sh: no $folder/SHA256SUMS; run scripts/package-check.sh first" >&2; exit 1; }
done
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
  # The second build would be of HEAD alone and differ for that reason.
  echo "reproducible.sh: the tree has changes that are not committed; commit them to check" >&2
  [ -n "${CI:-}" ] && exit 1
  echo "reproducible.sh: skipped"
  exit 0
fi

# The first build must be of HEAD: a commit since it was configured gives it another time.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  built=$(sed -n 's/.*set(ENV{SOURCE_DATE_EPOCH} \([0-9]*\)).*/\1/p' \
            build/default/packaging/CPackProject.cmake 2>/dev/null || true)
  if [ "$built" != "$(git log -1 --format=%ct)" ]; then
    echo "reproducible.sh: build/default is not of the last commit; build it again" \
         "(cmake --build --preset default) and run scripts/package-check.sh" >&2
    exit 1
  fi
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-second-build.XXXXXX")
[ "${1:-}" = --keep ] || trap 'rm -rf "$work"' EXIT
clone=$work/another/checkout
git clone -q --no-checkout "$root" "$clone"
git -C "$clone" checkout -q --detach "$(git rev-parse HEAD)"
# Times that no checkout gives, so that a file time that leaks into a package shows.
find "$clone" -path "$clone/.git" -prune -o -exec touch -h -d '2001-02-03 04:05:06' {} +

echo "== second build of $(git rev-parse --short HEAD) in $clone"
second() { # what the README says, run in the clone with other umask, time zone and locale
  (cd "$clone" && umask 0027 && TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 "$@") >>"$work/log" 2>&1 ||
    { tail -n 40 "$work/log" >&2; echo "reproducible.sh: the second build failed ($*)" >&2; exit 1; }
}
# The packages alone, as a release build makes them: the tests and benchmarks are not in them.
second cmake --preset default -DBUILD_TESTING=OFF -DTOLVANE_BENCHMARKS=OFF
second cmake --build --preset default
second bash -c 'cd build/default && cpack -G DEB'
if [[ " ${folders[*]} " == *" build/windows "* ]]; then
  second bash scripts/windows.sh --no-tests
fi

status=0
for folder in "${folders[@]}"; do
  mapfile -t packages < <(cd "$folder" && ls -1 ./*.deb ./*.zip ./*-setup.exe 2>/dev/null | sed 's|^\./||')
  for package in "${packages[@]}"; do
    other=$clone/$folder/$package
    if [ ! -f "$other" ]; then
      echo "DIFFERENT: $folder/$package: the second build made no such file" >&2
      status=1
    elif cmp -s "$folder/$package" "$other"; then
      echo "same: $folder/$package ($(sha256sum <"$other" | cut -c1-16)...)"
    else
      echo "DIFFERENT: $folder/$package: $(python3 "$root/scripts/first-difference.py" \
        "$folder/$package" "$other" || true)" >&2
      if command -v diffoscope >/dev/null; then
        # Its start, and within a minute: on a large archive it can take much longer.
        timeout 60 diffoscope --text - "$folder/$package" "$other" 2>/dev/null |
          head -n 60 >&2 || true
      fi
      status=1
    fi
  done
  if [ -f "$folder/SHA256SUMS" ] && ! cmp -s "$folder/SHA256SUMS" "$clone/$folder/SHA256SUMS"; then
    echo "DIFFERENT: $folder/SHA256SUMS" >&2
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "the second build made the same packages, byte for byte"
exit "$status"
