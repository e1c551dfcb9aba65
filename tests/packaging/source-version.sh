#!/usr/bin/env bash
# Configures a copy of the tree without its git history, as a source release is built, and checks
# where the build number and time come from (cmake/BuildNumber.cmake, cmake/SourceVersion.cmake).
#
#   source-version.sh CASE SOURCE WORK
#     refusedWithoutVersionFile       no history, no version file: refused in one line, not built
#                                     as number 0
#     versionFileGivesNumberAndTime   the version file's number and time, in the packages' version
#                                     and CPack's SOURCE_DATE_EPOCH
#     environmentWinsOverVersionFile  TOLVANE_BUILD_NUMBER, when set, wins
#     versionFileWinsOverOtherHistory a git history of the unpacked release's own (a
#                                     distribution's repository) does not count
#     unreadableVersionFileRefused    a version file without its time: refused in one line
#     shallowCloneMakesNoTarball      a shallow clone builds as number 0, with a warning, for
#                                     trying the tool, and refuses to make a source tarball
set -euo pipefail
usage() { sed -n '2,/^set -/{/^set -/d;s/^# \{0,1\}//;p;}' "$0"; }
case "${1:-}" in
  -h | --help) usage; exit 0 ;;
  -*) echo "source-version.sh: unknown option '$1'" >&2; usage >&2; exit 2 ;;
esac
[ $# -eq 3 ] || { echo "source-version.sh: wrong number of arguments" >&2; usage >&2; exit 2; }
case=$1
src=$2
work=$3/$case
number=4242
epoch=1798209989
commit=0123456789abcdef0123456789abcdef01234567

fail() { echo "$case: $*" >&2; [ -f "$work/configure.log" ] && cat "$work/configure.log" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work/tree"
# The tree as a release would hold it: its files, without .git or a build folder.
if [ -d "$src/.git" ]; then
  (cd "$src" && git ls-files -co --exclude-standard -z) |
    tar -C "$src" --null -T - --ignore-failed-read -cf - 2>/dev/null | tar -C "$work/tree" -xf -
else
  tar -C "$src" --exclude=./build -cf - . | tar -C "$work/tree" -xf -
fi
rm -f "$work/tree/source-version.txt"
version_file() { # TEXT
  printf '%s' "$1" >"$work/tree/source-version.txt"
}
full_file="# a release
build-number $number
commit-time $epoch
commit $commit
"

environment=(env -u TOLVANE_BUILD_NUMBER -u SOURCE_DATE_EPOCH)
case "$case" in
  refusedWithoutVersionFile) ;;
  versionFileGivesNumberAndTime) version_file "$full_file" ;;
  environmentWinsOverVersionFile)
    version_file "$full_file"
    environment+=(TOLVANE_BUILD_NUMBER=77) ;;
  versionFileWinsOverOtherHistory)
    version_file "$full_file"
    git -C "$work/tree" init -q
    git -C "$work/tree" add -A
    git -C "$work/tree" -c user.name=test -c user.email=test@localhost commit -q -m "The release"
    ;;
  unreadableVersionFileRefused) version_file "$(grep -v commit-time <<<"$full_file")" ;;
  shallowCloneMakesNoTarball)
    # Two commits, of which the clone has the last alone.
    git -C "$work/tree" init -q
    git -C "$work/tree" add -A
    git -C "$work/tree" -c user.name=test -c user.email=test@localhost commit -q -m "First"
    git -C "$work/tree" -c user.name=test -c user.email=test@localhost commit -q --allow-empty -m "Second"
    git clone -q --depth 1 "file://$work/tree" "$work/shallow"
    rm -rf "$work/tree"
    mv "$work/shallow" "$work/tree"
    ;;
  *) echo "source-version.sh: unknown case '$case'" >&2; exit 2 ;;
esac

status=0
"${environment[@]}" cmake -S "$work/tree" -B "$work/build" -G Ninja -DBUILD_TESTING=OFF \
  -DTOLVANE_BENCHMARKS=OFF >"$work/configure.log" 2>&1 || status=$?
log=$(cat "$work/configure.log")

refused() { # LINE: configure failed, with LINE on a line of its own, and built no version
  [ "$status" -ne 0 ] || fail "configure did not fail"
  [ "$(grep -cxF "  $1" <<<"$log")" -eq 1 ] || fail "no line '$1' of its own"
  ! grep -q '^-- Build number' <<<"$log" || fail "a build number was chosen all the same"
}
built_as() { # NUMBER SOURCE EPOCH
  [ "$status" -eq 0 ] || fail "configure failed"
  grep -qxF -- "-- Build number $1, from $2" <<<"$log" || fail "not build number $1 from $2"
  grep -qF "set(CPACK_PACKAGE_VERSION \"0.01.$1\")" "$work/build/CPackConfig.cmake" ||
    fail "the packages' version is not 0.01.$1"
  grep -qF "set(ENV{SOURCE_DATE_EPOCH} $3)" "$work/build/packaging/CPackProject.cmake" ||
    fail "the packages' time is not $3"
}
case "$case" in
  refusedWithoutVersionFile)
    refused "no build number: this tree has neither git history nor source-version.txt" ;;
  versionFileGivesNumberAndTime | versionFileWinsOverOtherHistory)
    built_as "$number" "source-version.txt, of commit $commit" "$epoch" ;;
  environmentWinsOverVersionFile) built_as 77 "the environment" "$epoch" ;;
  unreadableVersionFileRefused) refused "source-version.txt lacks its build number, time or commit" ;;
  shallowCloneMakesNoTarball)
    built_as 0 "nowhere: the clone is shallow" "$(git -C "$work/tree" log -1 --format=%ct)"
    grep -qF "This clone is shallow" <<<"$log" || fail "no warning that the clone is shallow"
    tarball=$(cmake --build "$work/build" --target source-tarball 2>&1) &&
      fail "a source tarball was made from the shallow clone"
    grep -qxF "  a source tarball needs the whole history (git fetch --unshallow)" <<<"$tarball" ||
      fail "the tarball was not refused in one line: $tarball"
    ;;
esac
rm -rf "$work"
echo "ok: $case"
