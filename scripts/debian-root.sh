#!/usr/bin/env bash
# Runs a command on a fresh Debian of another release: in a root made with mmdebstrap from this
# machine's own Debian mirror, into which scripts/deps.sh has installed what the build and test
# jobs need, with a copy of the source tree as /src.
#
#   scripts/debian-root.sh [--bare|--windows|--wine] [--src DIR] [--keep DIR] SUITE [--] [COMMAND...]
#       SUITE     trixie, bookworm, ...
#       COMMAND   run in /src as root (default: bash scripts/test.sh linux)
#       --bare    run on the root as mmdebstrap made it, before deps.sh, as on a new machine
#                 (with the network, which other runs do not have: they have loopback alone)
#       --windows run on a root that also has deps.sh's windows job and Qt for Windows, built
#                 by scripts/windows-qt.sh when that root is made (its source is the one thing
#                 fetched), so that the whole test command runs: bash scripts/test.sh
#       --wine    run on the bare root with deps.sh's wine job alone, without Qt for Windows:
#                 this release's Wine, for a Windows build made elsewhere and given with --keep
#       --src     the source tree to copy in (default: this one; uncommitted files come along)
#       --keep    a folder of this machine to see as /keep, the one way for results to come out
#   TOLVANE_CACHE=DIR   where the roots are kept (default root's ~/.cache/tolvane)
#
# The roots are root's files, made and used as root. Run by another user, the script goes
# through sudo and keeps them in root's home (/root/.cache/tolvane), never in the user's; only
# its logs go to the user's ~/.cache/tolvane/logs, as that user's files, for reading.
#
# The roots are made once and kept: the bare one under a name made from the suite and its recipe,
# the one with deps.sh's packages under a name made from that package list, so a changed list
# makes a new root. Each is made in a .partial folder and renamed only when complete. A run never
# changes them: it works on a throw-away layer (overlayfs) over the root, in its own mount, process
# and network namespaces, so that nothing it mounts or starts outlives it, even when it is killed.
# A failure stops with one line naming what failed and where its log is.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

fail() { echo "debian-root: $*" >&2; exit 1; }
usage() { sed -n '2,/^set -/{/^set -/d;s/^# \{0,1\}//;p;}' "$here/scripts/debian-root.sh"; }

bare=
windows=
wine=
keep=
src=$here
while [ $# -gt 0 ]; do
  case "$1" in
    --bare) bare=1; shift ;;
    --windows) windows=1; shift ;;
    --wine) wine=1; shift ;;
    --src) src=$(cd "${2:?--src needs a folder}" && pwd); shift 2 ;;
    --keep) mkdir -p "${2:?--keep needs a folder}"; keep=$(cd "$2" && pwd); shift 2 ;;
    -h | --help) usage; exit 0 ;;
    -*) echo "debian-root: unknown option '$1'" >&2; usage >&2; exit 2 ;;
    *) break ;;
  esac
done
[ -z "$bare" ] || [ -z "$windows" ] || fail "--bare and --windows do not go together"
[ -z "$wine" ] || { [ -z "$bare" ] && [ -z "$windows" ]; } ||
  fail "--wine goes with neither --bare nor --windows"
[ $# -gt 0 ] || { echo "debian-root: no SUITE given" >&2; usage >&2; exit 2; }
suite=$1
shift
[ "${1:-}" != -- ] || shift
[ $# -gt 0 ] || set -- bash scripts/test.sh linux

if [ "$(id -u)" -ne 0 ]; then
  # chroot, mounts and mmdebstrap's root mode all need root. The logs' folder is the user's own,
  # made here before root writes in it.
  TOLVANE_LOGS=${TOLVANE_LOGS:-${XDG_CACHE_HOME:-$HOME/.cache}/tolvane/logs}
  mkdir -p "$TOLVANE_LOGS" || fail "cannot make $TOLVANE_LOGS"
  export TOLVANE_LOGS
  exec sudo -H --preserve-env=CI,TOLVANE_CACHE,TOLVANE_LOGS,TOLVANE_BUILD_NUMBER bash "$0" ${bare:+--bare} \
    ${windows:+--windows} ${wine:+--wine} \
    ${keep:+--keep "$keep"} --src "$src" "$suite" "$@"
fi
bash "$here/scripts/deps.sh" roots

cache=${TOLVANE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tolvane}
logs=${TOLVANE_LOGS:-$cache/logs}
mkdir -p "$cache" "$logs"
new_log() { # NAME: a fresh log file, owned by whoever owns the logs' folder
  local log=$logs/$1.log
  : >"$log"
  chown --reference="$logs" "$log"
  echo "$log"
}

# The Debian mirror this machine's apt uses: the entries for its own release and for its security
# updates, as "URI SUITE" pairs, from both the one-line and the deb822 form.
apt_entries() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk '$1 == "deb" { i = 2; if ($i ~ /^\[/) { while (i < NF && $i !~ /\]$/) i++; i++ }
                       print $i, $(i + 1) }' "$f"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'BEGIN { RS = "" }
         { types = uris = suites = ""; enabled = 1
           n = split($0, lines, "\n")
           for (l = 1; l <= n; l++) {
             line = lines[l]
             if (line ~ /^#/) continue
             key = tolower(line); sub(/:.*/, "", key); value = line; sub(/^[^:]*:[ \t]*/, "", value)
             if (key == "types") types = value
             else if (key == "uris") uris = value
             else if (key == "suites") suites = value
             else if (key == "enabled" && value ~ /^(no|false)/) enabled = 0
           }
           if (!enabled || (" " types " ") !~ / deb /) next
           nu = split(uris, u, /[ \t]+/); ns = split(suites, s, /[ \t]+/)
           for (a = 1; a <= nu; a++) for (b = 1; b <= ns; b++) print u[a], s[b] }' "$f"
  done
}
host_suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
entries=$(apt_entries)
archive=$(awk -v s="$host_suite" '$2 == s { print $1; exit }' <<<"$entries")
security=$(awk -v s="$host_suite-security" '$2 == s { print $1; exit }' <<<"$entries")
[ -n "$host_suite" ] && [ -n "$archive" ] ||
  fail "no Debian mirror for '${host_suite:-this release}' in this machine's apt sources (/etc/apt/sources.list, /etc/apt/sources.list.d/)"
mirrors=("deb $archive $suite main" "deb $archive $suite-updates main")
[ -z "$security" ] || mirrors+=("deb $security $suite-security main")

# The bare root: Debian's minimal system with apt, and git, with which the tree was cloned.
recipe=(--mode=root --variant=apt --include=git)
base_name=debian-$suite-bare-$(printf '%s\n' "$suite" "${recipe[@]}" | sha256sum | cut -c1-12)
base=$cache/$base_name

# Mounts what a program inside needs. Only ever called inside a private mount namespace.
mount_system() {
  mount -t proc proc "$1/proc"
  mount --rbind /sys "$1/sys"
  mount -t tmpfs -o mode=755 dev "$1/dev"
  local node
  for node in null zero full random urandom tty; do
    : >"$1/dev/$node"
    mount --bind "/dev/$node" "$1/dev/$node"
  done
  mkdir -p "$1/dev/pts" "$1/dev/shm"
  mount -t devpts -o newinstance,ptmxmode=0666,mode=620 devpts "$1/dev/pts"
  ln -s pts/ptmx "$1/dev/ptmx"
  mount -t tmpfs -o mode=1777,nosuid,nodev shm "$1/dev/shm"
  ln -s /proc/self/fd "$1/dev/fd"
}
# What a fresh install of the root's release has once booted and logged in, run inside the root
# before a run's command: /run as systemd mounts it, the tmpfs mounts its local-fs.target wants
# (read from the release's own units: Debian 13's /tmp, 50% of the memory, and /run/lock; none on
# Debian 12, whose /tmp is on disk), the boot's folders there (systemd-tmpfiles: /tmp/.X11-unix
# and the like), and root's login runtime folder (pam_systemd's /run/user/0). A root without
# systemd (the bare one) has no units to read, and keeps its /tmp on disk.
boot_root='
  set -euo pipefail
  [ -x /usr/lib/systemd/systemd ] || exit 0
  mount -t tmpfs -o mode=755,nosuid,nodev,size=20%,nr_inodes=800k run /run
  field() { sed -n "/^\[Mount\]/,/^\[/s/^$1=//p" "$2" | tail -n 1; }
  for want in $(ls /etc/systemd/system/local-fs.target.wants \
                   /usr/lib/systemd/system/local-fs.target.wants 2>/dev/null | sort -u); do
    case "$want" in *.mount) ;; *) continue ;; esac
    # The unit itself, an administrator'"'"'s in /etc first; one linked to /dev/null is masked.
    unit=
    for dir in /etc/systemd/system /usr/lib/systemd/system; do
      [ -e "$dir/$want" ] && { unit=$(readlink -f "$dir/$want"); break; }
    done
    [ -n "$unit" ] && [ "$unit" != /dev/null ] && [ "$(field Type "$unit")" = tmpfs ] || continue
    options=$(field Options "$unit")
    mkdir -p "$(field Where "$unit")"
    mount -t tmpfs -o "${options//%%/%}" "$(field What "$unit")" "$(field Where "$unit")"
  done
  # Its warnings (a line that two packages both give) are the boot journal'"'"'s, not the run'"'"'s.
  if command -v systemd-tmpfiles >/dev/null &&
     ! said=$(systemd-tmpfiles --create --boot --prefix=/tmp --prefix=/run --prefix=/var/tmp \
                2>&1); then
    echo "$said" >&2
    exit 1
  fi
  rm -f /run/nologin # removed once booted (systemd-user-sessions)
  if ls /usr/lib/*/security/pam_systemd.so >/dev/null 2>&1; then
    mkdir -p /run/user/0
    mount -t tmpfs -o mode=700,nosuid,nodev,size=10% user-0 /run/user/0
  fi'
in_root() { # ROOT COMMAND...: runs COMMAND in ROOT with a clean environment
  local root=$1
  shift
  chroot "$root" /usr/bin/env -i HOME=/root TERM="${TERM:-dumb}" LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin ${CI:+CI="$CI"} \
    ${TOLVANE_BUILD_NUMBER:+TOLVANE_BUILD_NUMBER="$TOLVANE_BUILD_NUMBER"} "$@"
}
export -f mount_system in_root
export boot_root

exec 9>"$cache/.lock-debian-$suite"
flock 9 # one maker per suite; a second run waits and then finds the root made

if [ ! -f "$base/.complete" ]; then
  log=$(new_log "$base_name")
  echo "debian-root: making the bare $suite root (log: $log)"
  rm -rf "$base.partial"
  # Its own mounts too stay in a namespace of their own, whatever becomes of it.
  unshare --mount --propagation private --pid --fork --kill-child \
    mmdebstrap "${recipe[@]}" "$suite" "$base.partial" "${mirrors[@]}" >"$log" 2>&1 ||
    { rm -rf "$base.partial"; fail "mmdebstrap failed to make the $suite root from $archive; log: $log"; }
  touch "$base.partial/.complete"
  mv "$base.partial" "$base"
fi

# A root over another (OVER) with deps.sh's JOBs installed, named by that root and by the packages
# the jobs name on its release, asked of the release itself (a tree whose deps.sh cannot list them
# is known by its whole deps.sh instead): sets root to its folder, made first if need be.
with_jobs() { # OVER KIND WHAT JOB...
  local over=$1 kind=$2 what=$3 list name made log
  shift 3
  list=$(chroot "$over" bash -s -- --list "$@" <"$src/scripts/deps.sh" 2>/dev/null) ||
    list=$(cat "$src/scripts/deps.sh")
  name=debian-$suite$kind-$( { echo "${over##*/}"; echo "$list"; } | sha256sum | cut -c1-12)
  made=$cache/$name
  if [ ! -f "$made/.complete" ]; then
    log=$(new_log "$name")
    echo "debian-root: installing deps.sh's $what in a new $suite root (log: $log)"
    rm -rf "$made.partial"
    cp -a "$over" "$made.partial"
    rm "$made.partial/.complete"
    cp "$src/scripts/deps.sh" "$made.partial/tmp/deps.sh"
    if ! unshare --mount --propagation private --pid --fork --kill-child bash -euo pipefail -c '
           root=$1
           shift
           mount_system "$root"
           mount --bind /etc/resolv.conf "$root/etc/resolv.conf"
           in_root "$root" bash /tmp/deps.sh "$@"
           in_root "$root" apt-get clean' _ "$made.partial" "$@" >"$log" 2>&1; then
      rm -rf "$made.partial"
      fail "deps.sh failed to install its $what in the $suite root; log: $log"
    fi
    rm "$made.partial/tmp/deps.sh"
    touch "$made.partial/.complete"
    mv "$made.partial" "$made"
  fi
  root=$made
}

if [ -n "$bare" ]; then
  root=$base
elif [ -n "$wine" ]; then
  # Over the bare root: deps.sh's wine job alone, which brings what its display needs too. Much
  # cheaper than --windows, which builds Qt for Windows.
  with_jobs "$base" -wine "wine job" wine
else
  with_jobs "$base" "" packages build test
fi

if [ -n "$windows" ]; then
  # Over the root with deps.sh's packages: its windows job, and Qt for Windows in the root's own
  # ~/.cache/tolvane, where scripts/windows-qt.sh finds it; named by all that this recipe reads.
  list=$(chroot "$root" bash -s -- --list windows <"$src/scripts/deps.sh" 2>/dev/null) ||
    list=$(cat "$src/scripts/deps.sh")
  name=debian-$suite-windows-$( { echo "${root##*/}"; echo "$list"
                                  cat "$src/scripts/windows-qt.sh" \
                                      "$src/cmake/mingw-w64-x86_64.cmake"
                                } | sha256sum | cut -c1-12)
  windows_root=$cache/$name
  if [ ! -f "$windows_root/.complete" ]; then
    log=$logs/$name.log
    echo "debian-root: installing the windows job and building Qt for Windows in a new $suite root" \
         "(log: $log)"
    rm -rf "$windows_root.partial"
    cp -a "$root" "$windows_root.partial"
    rm "$windows_root.partial/.complete"
    mkdir -p "$windows_root.partial/tmp/tolvane/scripts" "$windows_root.partial/tmp/tolvane/cmake"
    cp "$src/scripts/deps.sh" "$src/scripts/windows-qt.sh" \
      "$windows_root.partial/tmp/tolvane/scripts/"
    cp "$src/cmake/mingw-w64-x86_64.cmake" "$windows_root.partial/tmp/tolvane/cmake/"
    if ! unshare --mount --propagation private --pid --fork --kill-child bash -euo pipefail -c '
           mount_system "$1"
           mount --bind /etc/resolv.conf "$1/etc/resolv.conf"
           in_root "$1" bash /tmp/tolvane/scripts/deps.sh windows
           # Its own log lies in the root, which a failure removes.
           in_root "$1" bash /tmp/tolvane/scripts/windows-qt.sh ||
             { tail -n 100 "$1"/root/.cache/tolvane/logs/qt-*.log 2>/dev/null; exit 1; }
           in_root "$1" apt-get clean' _ "$windows_root.partial" >"$log" 2>&1; then
      rm -rf "$windows_root.partial"
      fail "the windows job or Qt for Windows failed in the $suite root; log: $log"
    fi
    rm -r "$windows_root.partial/tmp/tolvane"
    touch "$windows_root.partial/.complete"
    mv "$windows_root.partial" "$windows_root"
  fi
  root=$windows_root
fi

flock -u 9

# The throw-away layer. A run killed before its clean-up leaves its folder, which a later run
# removes once the process that made it is gone.
mkdir -p "$cache/runs"
for old in "$cache/runs"/*; do
  [ -d "$old" ] && ! kill -0 "${old##*/}" 2>/dev/null && rm -rf "$old"
done
run=$cache/runs/$$
rm -rf "$run"
mkdir -p "$run/upper" "$run/work" "$run/root"
trap 'rm -rf "$run"' EXIT

# The tree as git sees it: tracked and untracked files, without what .gitignore leaves out.
(cd "$src" && git ls-files -co --exclude-standard -z) >"$run/files"
when=$(git -C "$src" log -1 --format=%ct 2>/dev/null) || when=$(date +%s)
# The copy has one commit of its own: the build number is the source's.
if [ -z "${TOLVANE_BUILD_NUMBER:-}" ] &&
   [ "$(git -C "$src" rev-parse --is-shallow-repository 2>/dev/null)" = false ]; then
  TOLVANE_BUILD_NUMBER=$(git -C "$src" rev-list --count HEAD)
fi
export TOLVANE_BUILD_NUMBER
shown=$*
[ ${#shown} -le 60 ] || shown="${shown:0:57}..."
shown=${shown//$'\n'/ }
echo "debian-root: running '$shown' in the $suite root ${root##*/}"
isolate=(--net)
[ -z "$bare" ] || isolate=()
# The runner keeps this script's standard input, for a shell inside. A signal to this script
# ends the whole namespace: killing unshare kills its child, the namespace's first process, and
# with it every other process there, and so every mount made there.
[ -e /proc/$$/fd/0 ] || exec </dev/null # CI may start it with none
exec 3<&0
unshare --mount --propagation private --pid "${isolate[@]}" --fork --kill-child bash -euo pipefail -c '
    src=$1 run=$2 root=$3 bare=$4 keep=$5 when=$6
    shift 6
    mount -t overlay overlay -o "lowerdir=$root,upperdir=$run/upper,workdir=$run/work" "$run/root"
    mount_system "$run/root"
    [ -n "$bare" ] || ip link set lo up
    [ -z "$keep" ] || { mkdir -p "$run/root/keep"; mount --bind "$keep" "$run/root/keep"; }
    mkdir "$run/root/src"
    tar -C "$src" --null -T "$run/files" --ignore-failed-read -cf - 2>/dev/null |
      tar -C "$run/root/src" -xf -
    if [ -d "$src/.git" ]; then
      # The history comes along, as in a clone: what scripts/reproducible.sh builds again, the
      # build number, and the earlier release that the installer check upgrades over.
      tar -C "$src" -cf - .git | tar -C "$run/root/src" --no-same-owner -xf -
    else
      in_root "$run/root" git -C /src init -q
      # The tree as copied, as one commit at the time of the last commit of the source tree:
      # the time the packages are stamped with, and what scripts/reproducible.sh builds again.
      in_root "$run/root" git -C /src add -A
      in_root "$run/root" env GIT_AUTHOR_DATE="@$when" GIT_COMMITTER_DATE="@$when" git -C /src \
        -c user.name=debian-root -c user.email=debian-root@localhost commit -q -m "The tree as copied"
    fi
    in_root "$run/root" bash -c "$boot_root"
    runtime=()
    [ ! -d "$run/root/run/user/0" ] || runtime=(XDG_RUNTIME_DIR=/run/user/0)
    in_root "$run/root" env USER=root LOGNAME=root "${runtime[@]}" \
      bash -c "cd /src && exec \"\$@\"" _ "$@"' \
    _ "$src" "$run" "$root" "$bare" "$keep" "$when" "$@" <&3 &
runner=$!
trap 'kill -KILL "$runner" 2>/dev/null; wait "$runner" 2>/dev/null
      echo "debian-root: stopped by a signal; the run in the $suite root is ended" >&2; exit 143' TERM INT HUP
status=0
wait "$runner" || status=$?
[ "$status" -eq 0 ] || fail "'$shown' failed in the $suite root (exit $status); its output is above"
