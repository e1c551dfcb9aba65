#!/usr/bin/env bash
# Builds Qt for 64-bit Windows from Debian's own qt6-base source package with mingw-w64, once per
# machine, into a cache outside the clone, and prints the folder it is installed in. A later run
# with the same Qt version and options reuses it.
#
#   scripts/windows-qt.sh            build if needed, print the Qt folder
#   scripts/windows-qt.sh --built    print it if it is built, else fail; build nothing
#   TOLVANE_CACHE=DIR                where the cache lives (default ~/.cache/tolvane)
#   TOLVANE_JOBS=N                   parallel jobs for the build (default: all processors)
#
# Every failure ends with one line naming what failed and where its log is. Nothing is moved to
# its final place before the build has installed completely, so a broken run leaves nothing that
# a later run would trust.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
usage() { sed -n '2,/^set -/{/^set -/d;s/^# \{0,1\}//;p;}' "$root/scripts/windows-qt.sh"; }
case "${1:-}" in
  -h | --help) usage; exit 0 ;;
  '' | --built) ;;
  *) echo "windows-qt: unknown option '$1'" >&2; usage >&2; exit 2 ;;
esac

cache=${TOLVANE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tolvane}
jobs=${TOLVANE_JOBS:-$(nproc)}
toolchain=$root/cmake/mingw-w64-x86_64.cmake

fail() { echo "windows-qt: $*" >&2; exit 1; }

# The host's Qt supplies moc, rcc and uic, so the Windows Qt must be the very same version.
# Asked by the source version of the tools' package: the library's package name differs between
# releases (libqt6core6t64 on Debian 13), and that source version is what apt-get source wants.
version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev-tools 2>/dev/null) ||
  fail "the host Qt (qt6-base-dev-tools) is not installed; run scripts/deps.sh build"
[ -n "$version" ] || fail "the host Qt (qt6-base-dev-tools) is not installed; run scripts/deps.sh build"
upstream=${version%%+*}
upstream=${upstream#*:}

# Only what the tool and its tests need. The bundled third-party libraries are used throughout,
# so that the DLLs depend on nothing but Windows itself.
options=(
  -DCMAKE_BUILD_TYPE=Release
  -DBUILD_SHARED_LIBS=ON
  -DQT_BUILD_EXAMPLES=OFF
  -DQT_BUILD_TESTS=OFF
  -DQT_BUILD_BENCHMARKS=OFF
  -DQT_HOST_PATH=/usr
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF
  -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_vulkan=OFF
  # Debian's source has no src/3rdparty/wintab.
  -DFEATURE_tabletevent=OFF
  # The Windows platform plugin of this Qt does not build without OpenGL.
  -DFEATURE_opengl=ON -DFEATURE_opengl_desktop=ON -DFEATURE_dynamicgl=OFF
  -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF
  -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF
  -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_libb2=OFF
  -DFEATURE_system_textmarkdownreader=OFF
)
# The name changes with the version, the options and the toolchain, so a changed recipe never
# reuses an old build, and nothing else makes one anew.
recipe=$( { echo "$version"; printf '%s\n' "${options[@]}"; cat "$toolchain"; } |
          sha256sum | cut -c1-12)
name=qt-$upstream-mingw-w64-$recipe
prefix=$cache/$name
logs=$cache/logs
log=$logs/$name.log

if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi
[ "${1:-}" = --built ] && exit 1

mkdir -p "$cache" "$logs"
exec 9>"$cache/.lock"
flock 9 # one build at a time; a second run waits and then finds it done
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

for tool in x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-gcc-posix cmake ninja dpkg-source \
            apt-get; do
  command -v "$tool" >/dev/null || fail "missing tool '$tool'; run scripts/deps.sh windows"
done

work=$cache/work-$name
rm -rf "$work" "$prefix.partial"
mkdir -p "$work/download"
: >"$log"
echo "windows-qt: building Qt $upstream for Windows into $prefix (log: $log)" >&2

# Debian's source entries mirror the system's own binary entries: same addresses, suites and
# components, so that the source is the one the host's packages were built from.
if ! apt-get source --print-uris "qt6-base=$version" >/dev/null 2>&1; then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  entry=/etc/apt/sources.list.d/tolvane-deb-src.sources
  {
    # deb822 files: every stanza of Types: deb, given Types: deb-src instead.
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] && [ "$f" != "$entry" ] || continue
      awk 'BEGIN { RS = ""; ORS = "\n\n" }
           /(^|\n)Types:[^\n]*(^|[ \t])deb([ \t]|\n|$)/ && !/(^|\n)Enabled: *no/ {
             sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' "$f"
    done
    # One-line entries.
    if [ -f /etc/apt/sources.list ]; then
      awk '$1 == "deb" { $1 = ""; sub(/^ /, "");
             uri = $1; if (uri ~ /^\[/) { opts = uri; $1 = ""; sub(/^ /, ""); uri = $1 } else opts = ""
             suite = $2; comps = ""; for (i = 3; i <= NF; i++) comps = comps " " $i
             print "Types: deb-src\nURIs: " uri "\nSuites: " suite "\nComponents:" comps "\n" }' \
        /etc/apt/sources.list
    fi
  } >"$work/deb-src.sources"
  [ -s "$work/deb-src.sources" ] || fail "no Debian entry in the apt sources to mirror for deb-src"
  "${sudo[@]}" install -m 0644 "$work/deb-src.sources" "$entry"
  "${sudo[@]}" apt-get update -qq >>"$log" 2>&1 ||
    fail "apt-get update with the deb-src entry failed; log: $log"
fi

# apt checks every file against the signed Sources index as it downloads.
(cd "$work/download" && apt-get source --download-only "qt6-base=$version") >>"$log" 2>&1 ||
  fail "downloading the qt6-base $version source failed; log: $log"
dsc=$(ls "$work"/download/qt6-base_*.dsc 2>/dev/null | head -n 1)
[ -n "$dsc" ] || fail "the qt6-base source has no .dsc; log: $log"
# And again against the .dsc's own checksums before anything is unpacked.
(
  cd "$work/download"
  awk '/^Checksums-Sha256:/ { on = 1; next } /^[^ ]/ { on = 0 } on && NF == 3 { print $1 "  " $3 }' \
    "$dsc" | sha256sum --check --strict --quiet
) >>"$log" 2>&1 || fail "the qt6-base source does not match its checksums; log: $log"
dpkg-source -x "$dsc" "$work/src" >>"$log" 2>&1 ||
  fail "unpacking the qt6-base source failed; log: $log"

{
  cmake -G Ninja -S "$work/src" -B "$work/build" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_INSTALL_PREFIX="$prefix.partial" \
    "${options[@]}"
} >>"$log" 2>&1 || fail "configuring Qt failed; log: $log"
cmake --build "$work/build" --parallel "$jobs" >>"$log" 2>&1 ||
  fail "building Qt failed; log: $log"
cmake --install "$work/build" >>"$log" 2>&1 || fail "installing Qt failed; log: $log"
# Qt 6.7 made the Windows Vista style plugin into the modern Windows one.
style=qwindowsvistastyle
dpkg --compare-versions "$upstream" lt 6.7 || style=qmodernwindowsstyle
for part in bin/Qt6Core.dll bin/Qt6Gui.dll bin/Qt6Widgets.dll bin/Qt6Test.dll \
            plugins/platforms/qwindows.dll "plugins/styles/$style.dll" \
            lib/cmake/Qt6/Qt6Config.cmake; do
  [ -f "$prefix.partial/$part" ] || fail "the Qt build did not install $part; log: $log"
done
# Qt's licence texts travel with its DLLs.
mkdir -p "$prefix.partial/licenses"
cp "$work/src/LICENSES/"* "$prefix.partial/licenses/" 2>/dev/null || true
cp "$work/src/debian/copyright" "$prefix.partial/licenses/debian-copyright" 2>/dev/null || true
# Qt records the prefix it was installed into in a few files; they must name the final one.
grep -rlF "$prefix.partial" "$prefix.partial" 2>/dev/null |
  xargs -r sed -i "s|$prefix\.partial|$prefix|g"
echo "$version" >"$prefix.partial/.complete"
mv "$prefix.partial" "$prefix"
rm -rf "$work"
echo "windows-qt: done ($(du -sh "$prefix" | cut -f1))" >&2
echo "$prefix"
