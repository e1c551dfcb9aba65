#!/usr/bin/env bash
# Checks that the build is reproducible, as a distribution's reproducible-builds machine and a
# second maintainer would: builds the commit at HEAD a second time, from its source tarball
# (unpacked, without git), and checks that it gives byte for byte the packages of the build
# already in this tree: the .deb and the source tarball of the default preset (after
# scripts/package-check.sh) and, when they have been built (by scripts/windows.sh), the Windows
# zip and installer, and that their SHA256SUMS hold for it. The tarball is made again from a fresh
# clone under the same variations. The second build varies what real builders vary:
#   the path; the files' times; the umask; the time zone; the locale; the home folder; the
#   environment and PATH (an extra variable and folder); the file system (a tmpfs when the first
#   build is on a disk, a disk when it is in a tmpfs); the user (another uid and gid); the host
#   name; the clock (nine days later, with faketime); the kernel version that uname gives and
#   address space randomisation (setarch); one core and one job against the first build's all.
# A variation this machine cannot make is named once as skipped, with the reason. On a difference
# it names the package and the first member and field that differ. Any difference fails the check.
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
for tool in git cmake cpack cmp sha256sum python3 tar; do
  command -v "$tool" >/dev/null || { echo "reproducible.sh: $tool is missing" >&2; exit 1; }
done
keep=
[ "${1:-}" = --keep ] && keep=1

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
head=$(git rev-parse HEAD)
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  built=$(sed -n 's/.*set(ENV{SOURCE_DATE_EPOCH} \([0-9]*\)).*/\1/p' \
            build/default/packaging/CPackProject.cmake 2>/dev/null || true)
  if [ "$built" != "$(git log -1 --format=%ct)" ]; then
    echo "reproducible.sh: build/default is not of the last commit; build it again" \
         "(cmake --build --preset default) and run scripts/package-check.sh" >&2
    exit 1
  fi
fi
mapfile -t tarballs < <(ls build/default/tolvane-script-generator-*.tar.gz 2>/dev/null)
[ "${#tarballs[@]}" -eq 1 ] ||
  { echo "reproducible.sh: build/default has no one source tarball; run scripts/package-check.sh" >&2; exit 1; }
tarball=${tarballs[0]##*/}
name=${tarball%.tar.gz}
facts=$(tar -xzOf "build/default/$tarball" "$name/source-version.txt" 2>/dev/null) ||
  { echo "reproducible.sh: build/default/$tarball has no $name/source-version.txt" >&2; exit 1; }
number=$(sed -n 's/^build-number //p' <<<"$facts")
epoch=$(sed -n 's/^commit-time //p' <<<"$facts")
[ "$(sed -n 's/^commit //p' <<<"$facts")" = "$head" ] ||
  { echo "reproducible.sh: build/default/$tarball is not of the last commit; run scripts/package-check.sh" >&2; exit 1; }

# The Windows packages, when there are any, must be of the same build: the name holds its number.
if [[ " ${folders[*]} " == *" build/windows "* ]] &&
   ! ls "build/windows/$name-windows-x64.zip" "build/windows/$name-windows-x64-setup.exe" >/dev/null 2>&1; then
  echo "reproducible.sh: build/windows's packages are not of the last commit; run scripts/windows.sh" >&2
  exit 1
fi

# What this machine lets the second build vary, beyond what any machine can.
varied=("the path" "the files' times" umask "time zone" locale "home folder" environment)
skip() { echo "reproducible.sh: skipped: $1 ($2)"; }
fs_kind() { stat -f -c %T "$1" 2>/dev/null || echo unknown; }
# The second build's folder: in a tmpfs when the first is on a disk, and on a disk when the first
# is in a tmpfs, with room for it and where its programs may run.
need_mib=500
[[ " ${folders[*]} " == *" build/windows "* ]] && need_mib=1000
first_kind=$(fs_kind build/default)
if [ "$first_kind" = tmpfs ]; then
  want="a disk"
  candidates=(/var/tmp "${TMPDIR:-/tmp}" /tmp)
else
  want="a tmpfs"
  candidates=("${TMPDIR:-/tmp}" /tmp /dev/shm)
fi
place=
for dir in "${candidates[@]}"; do
  [ -d "$dir" ] && [ -w "$dir" ] || continue
  kind=$(fs_kind "$dir")
  if [ "$first_kind" = tmpfs ]; then [ "$kind" != tmpfs ] || continue; else [ "$kind" = tmpfs ] || continue; fi
  findmnt -n -o OPTIONS --target "$dir" 2>/dev/null | grep -qw noexec && continue
  free=$(df -Pm "$dir" | awk 'NR == 2 { print $4 }')
  [ "${free:-0}" -ge "$need_mib" ] || continue
  place=$dir
  break
done
if [ -n "$place" ]; then
  varied+=("the file system ($first_kind, then $(fs_kind "$place") in $place)")
else
  place=${TMPDIR:-/tmp}
  skip "the file system" "no folder on $want with $need_mib MiB free where programs may run among ${candidates[*]}"
fi

# Another user and host name: as root, setpriv to a uid and gid that no one has, in a UTS
# namespace; otherwise a user namespace that maps this user to another uid, inside one that may set
# the host name. (A chroot, such as scripts/debian-root.sh's roots, allows no user namespace.)
host=second-builder
me=$(id -u)
other=4321
[ "$me" -ne "$other" ] || other=4322
if [ "$me" -eq 0 ]; then
  while getent passwd "$other" >/dev/null || getent group "$other" >/dev/null; do other=$((other + 1)); done
fi
as_other=()
hostname_ns=()
if [ "$me" -eq 0 ]; then
  if command -v setpriv >/dev/null && setpriv --reuid="$other" --regid="$other" --clear-groups true 2>/dev/null; then
    as_other=(setpriv --reuid="$other" --regid="$other" --clear-groups --)
  else
    skip "the user" "setpriv cannot run a program as uid $other here"
  fi
  if unshare --uts true 2>/dev/null; then
    hostname_ns=(unshare --uts --)
  else
    skip "the host name" "unshare cannot make a UTS namespace here"
  fi
else
  if unshare --user --map-user="$other" --map-group="$other" true 2>/dev/null; then
    as_other=(unshare --user --map-user="$other" --map-group="$other" --)
    if unshare --user --map-root-user --uts -- "${as_other[@]}" true 2>/dev/null; then
      hostname_ns=(unshare --user --map-root-user --uts --)
    else
      skip "the host name" "unshare cannot make a UTS namespace inside a user namespace here"
    fi
  else
    skip "the user" "unshare cannot make a user namespace here"
    skip "the host name" "unshare cannot make a user namespace, which a UTS namespace needs without root"
  fi
fi
[ ${#as_other[@]} -eq 0 ] || varied+=("the user (uid and gid $me, then $other)")
[ ${#hostname_ns[@]} -eq 0 ] || varied+=("the host name ($(hostname), then $host)")

# Nine days later, with the clock going on.
clock=()
if ! command -v faketime >/dev/null; then
  skip "the clock" "faketime is not installed: scripts/deps.sh test"
elif later=$(faketime -f +9d date +%s 2>/dev/null) && [ $((later - $(date +%s))) -gt 777000 ]; then
  clock=(faketime -f +9d)
  varied+=("the clock (nine days later)")
else
  skip "the clock" "faketime does not change the time here"
fi

kernel=()
if setarch "$(uname -m)" --uname-2.6 -R true 2>/dev/null; then
  kernel=(setarch "$(uname -m)" --uname-2.6 -R)
  varied+=("the kernel version ($(uname -r), then $("${kernel[@]}" uname -r))" "address space randomisation")
else
  skip "the kernel version and address space randomisation" "setarch cannot change them here"
fi

# One core each: the Linux build on the first this process may use, the Windows build, when there
# is one, on the second, beside it.
mapfile -t cpus < <(python3 -c 'import os; print(*sorted(os.sched_getaffinity(0)), sep="\n")')
cpu_linux=${cpus[0]}
cpu_windows=${cpus[1]:-${cpus[0]}}
if [ "${#cpus[@]}" -gt 1 ]; then
  varied+=("the cores (one core and one job for each build, of the ${#cpus[@]} this check may use)")
else
  skip "the number of cores" "this process may use one core only, as the first build did"
fi

work=$(mktemp -d "$place/tolvane-second-build.XXXXXX")
jobs=()
qt_place=
finish() {
  local pid clocks=()
  # faketime removes its shared memory when its program ends, not when it is killed.
  for pid in "${jobs[@]}"; do mapfile -t -O "${#clocks[@]}" clocks < <(pgrep -g "$pid" -x faketime || true); done
  for pid in "${jobs[@]}"; do kill -TERM -- "-$pid" 2>/dev/null || true; done
  for pid in "${jobs[@]}"; do wait "$pid" 2>/dev/null || true; done
  for pid in "${clocks[@]}"; do rm -f "/dev/shm/faketime_shm_$pid" "/dev/shm/sem.faketime_sem_$pid"; done
  [ -n "$keep" ] || rm -rf "$work" ${qt_place:+"$qt_place"}
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP
chmod 755 "$work"
tree=$work/another/path/$name
clone=$work/clone
home=$work/home
mkdir -p "$home" "$work/tmp" "$work/tarball" "$work/cache"
cp "build/default/$tarball" "$work/"
git clone -q --no-hardlinks "$root" "$clone"
git -C "$clone" checkout -q --detach "$head"
cache=$work/cache
if [[ " ${folders[*]} " == *" build/windows "* ]]; then
  # Qt for Windows, copied where the other user may read it, at another path. The linker orders
  # a program's imports by its libraries' paths, the system's among them: a copy on the other
  # side of those from the first build's Qt shows a build that leans on that order.
  qt=$(bash scripts/windows-qt.sh --built) ||
    { echo "reproducible.sh: build/windows has packages but Qt for Windows is not built" >&2; exit 1; }
  system=$(x86_64-w64-mingw32-gcc-posix -print-file-name=libkernel32.a)
  side() { [ "$(printf '%s\n' "$1" "$system" | LC_ALL=C sort | head -n 1)" = "$1" ] && echo before || echo after; }
  [ "$(side "$qt")" = before ] && want=after || want=before
  if [ "$(side "$cache")" != "$want" ]; then
    for folder in /var/tmp "${TMPDIR:-/tmp}" /tmp /dev/shm; do
      [ "$(side "$folder")" = "$want" ] || continue
      if qt_place=$(mktemp -d "$folder/tolvane-second-qt.XXXXXX" 2>/dev/null); then
        chmod 755 "$qt_place"
        cache=$qt_place
        break
      fi
    done
  fi
  cp -a "$qt" "$cache/"
  if [ "$(side "$cache")" = "$want" ]; then
    varied+=("the folder of Qt for Windows ($qt, then $cache/${qt##*/}, on the other side of the system's libraries)")
  else
    skip "the side of the system's libraries that Qt for Windows is on" "no folder on the other side of $system from $qt"
  fi
fi
[ "$me" -ne 0 ] || [ ${#as_other[@]} -eq 0 ] || chown -R "$other:$other" "$work" ${qt_place:+"$qt_place"}

echo "== second build of $(git rev-parse --short HEAD), from $tarball, in $work"
echo "   it varies: $(printf '%s, ' "${varied[@]}" | sed 's/, $//')"
second() { # CPU SCRIPT: runs SCRIPT in bash, in the tree, under every variation
  local cpu=$1 script=$2
  "${hostname_ns[@]}" bash -c 'if [ "$1" = set ]; then hostname "$2"; fi; shift 2; exec "$@"' _ \
    "$([ ${#hostname_ns[@]} -gt 0 ] && echo set || echo keep)" "$host" \
    "${as_other[@]}" \
    env -u XDG_CACHE_HOME -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_RUNTIME_DIR \
        HOME="$home" TMPDIR="$work/tmp" TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 \
        PATH="$PATH:$work/another/bin" SECOND_BUILD_ENVIRONMENT=varied \
        TOLVANE_CACHE="$cache" CMAKE_BUILD_PARALLEL_LEVEL=1 \
    "${clock[@]}" "${kernel[@]}" taskset -c "$cpu" \
    bash -c "umask 0027 && mkdir -p '$tree' && cd '$tree' && $script"
}
run() { # LOG CPU SCRIPT: second, with its output in LOG; a failure names it
  local log=$1
  shift
  second "$@" >"$log" 2>&1 ||
    { tail -n 40 "$log" >&2; echo "reproducible.sh: the second build failed; its log: $log" >&2; exit 1; }
}
# The tree from the tarball, its files given times that no checkout gives, so that a file time
# that leaks into a package shows; and the tarball again, from the clone.
run "$work/unpack.log" "$cpu_linux" \
  "tar -xzf '$work/$tarball' --strip-components=1 &&
   find . -exec touch -h -d '2001-02-03 04:05:06' {} + &&
   cmake -DSOURCE='$clone' -DOUTPUT_DIR='$work/tarball' -DNAME='$name' -DBUILD_NUMBER='$number' \
         -DEPOCH='$epoch' -P cmake/SourceTarball.cmake"
# The packages alone, as a release build makes them: the tests and benchmarks are not in them.
# The Windows build, when there is one, runs beside the Linux one, each on its own core.
builds=(linux)
if [[ " ${folders[*]} " == *" build/windows "* ]]; then
  builds+=(windows)
fi
for build in "${builds[@]}"; do
  if [ "$build" = linux ]; then
    script="cmake --preset default -DBUILD_TESTING=OFF -DTOLVANE_BENCHMARKS=OFF &&
            cmake --build --preset default -j 1 && cd build/default && cpack -G DEB"
    cpu=$cpu_linux
  else
    script="bash scripts/windows.sh --no-tests"
    cpu=$cpu_windows
  fi
  # Each in a process group of its own (job control), which an interruption ends whole.
  set -m
  (run "$work/$build.log" "$cpu" "$script") &
  jobs+=($!)
  set +m
done
failed=0
for pid in "${jobs[@]}"; do wait "$pid" || failed=1; done
jobs=()
[ "$failed" -eq 0 ] || exit 1
cp "$work/tarball/$tarball" "$tree/build/default/" 2>/dev/null || true

status=0
for folder in "${folders[@]}"; do
  mapfile -t packages < <(cd "$folder" &&
    ls -1 ./*.deb ./*.tar.gz ./*.zip ./*-setup.exe 2>/dev/null | sed 's|^\./||')
  for package in "${packages[@]}"; do
    other=$tree/$folder/$package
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
  # What a user checks a download with, on the second build's files.
  if [ -f "$folder/SHA256SUMS" ] &&
     ! check=$(cd "$tree/$folder" && sha256sum --check --strict --quiet "$root/$folder/SHA256SUMS" 2>&1); then
    echo "DIFFERENT: $folder/SHA256SUMS does not hold for the second build: ${check//$'\n'/; }" >&2
    status=1
  fi
done
[ -z "$keep" ] || echo "the second build is kept in $work${qt_place:+, its Qt for Windows in $qt_place}"
[ "$status" -eq 0 ] && echo "the second build made the same packages, byte for byte"
exit "$status"
