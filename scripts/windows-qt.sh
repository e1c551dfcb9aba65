#!/usr/bin/env bash
# Builds Qt for 64-bit Windows from Debian's own qt6-base source package with mingw-w64, once per
# machine, into a cache outside the clone, and prints the folder it is installed in. A later run
# with the same recipe reuses it.
#
#   scripts/windows-qt.sh            build if needed, print the Qt folder
#   scripts/windows-qt.sh --built    print it if it is built, else fail; build nothing
#   TOLVANE_CACHE=DIR                where the cache lives (default ~/.cache/tolvane)
#   TOLVANE_JOBS=N                   parallel jobs for the build (default: all processors)
#
# The same source and tools give the same files, whenever and wherever they are built: the time
# stamps are the source's own date and no file names the folders it was built in
# (scripts/windows-qt-reproducible.sh builds it twice and compares).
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
# Qt 6.8 also writes a bill of materials, which names the build folder; nothing here ships it.
dpkg --compare-versions "$upstream" lt 6.8 || options+=(-DQT_GENERATE_SBOM=OFF)
# The steps that make the installed files from the unpacked source in $work/src. Their text as
# bash prints it (without the comments) goes into the cache key below.
unpack_qt() {
  # Qt installs its mkspecs with the modes they were unpacked with: not the builder's umask.
  umask 022
  dpkg-source -x "$dsc" "$work/src"
}
qt_environment() {
  # The time stamps (the DLLs' headers and export tables, rcc's file times, __DATE__, CMake's)
  # are the source's own date, from its changelog, as Debian's packages take it; the zone and
  # locale of whoever builds it change nothing.
  SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$work/src/debian/changelog" -STimestamp) &&
    [[ $SOURCE_DATE_EPOCH =~ ^[0-9]+$ ]] || return 1
  export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C.UTF-8
}
configure_qt() {
  # The toolchain file goes with Qt, whose own toolchain file (qt-cmake's) names it.
  mkdir -p "$prefix.partial" &&
    cp "$toolchain" "$prefix.partial/mingw-w64-x86_64.cmake" || return 1
  # The source and build folders get fixed names wherever a path goes into a DLL (__FILE__ in
  # the messages of Widgets and Test), as in the tool's own build; as compile options, which
  # (unlike flags) take folders with spaces.
  echo 'add_compile_options(${TOLVANE_PREFIX_MAPS})' >"$work/prefix-maps.cmake" || return 1
  cmake -G Ninja -S "$work/src" -B "$work/build" \
    -DCMAKE_TOOLCHAIN_FILE="$prefix.partial/mingw-w64-x86_64.cmake" \
    -DCMAKE_INSTALL_PREFIX="$prefix.partial" \
    -DCMAKE_PROJECT_INCLUDE="$work/prefix-maps.cmake" \
    "-DTOLVANE_PREFIX_MAPS=-ffile-prefix-map=$work/src=.;-ffile-prefix-map=$work/build=build" \
    "${options[@]}"
}
build_qt() {
  cmake --build "$work/build" --parallel "$jobs"
}
install_qt() {
  cmake --install "$work/build" || return 1
  # Qt's licence texts travel with its DLLs.
  mkdir -p "$prefix.partial/licenses" &&
    cp "$work/src/LICENSES/"* "$prefix.partial/licenses/" &&
    cp "$work/src/debian/copyright" "$prefix.partial/licenses/debian-copyright" || return 1
  # qmake's files name the build folder, and the bundled libraries' headers in the source
  # folder, which goes when the build is done: Debian drops the one, nothing needs the other.
  sed -i '/^QMAKE_PRL_BUILD_DIR /d' "$prefix.partial"/lib/*.prl &&
    sed -i "s|^\(QMAKE_INCDIR_[A-Z0-9_]*\) = $work/.*|\1 =|" \
      "$prefix.partial"/mkspecs/modules/*.pri || return 1
  # Qt records the prefix it was installed into in a few files; they must name the final one.
  { grep -rlF "$prefix.partial" "$prefix.partial" || true; } |
    xargs -r sed -i "s|$prefix\.partial|$prefix|g"
}
# The name changes with the version, the steps above, the options, the toolchain file and the
# versions of the tools that compile and link, so a changed recipe never reuses an old build, and
# nothing else (a comment, say) makes one anew.
tools=(gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
       mingw-w64-x86-64-dev cmake)
recipe=$( { echo "$version"
            declare -f unpack_qt qt_environment configure_qt build_qt install_qt
            declare -p options
            sed '/^[[:space:]]*#/d; /^[[:space:]]*$/d' "$toolchain"
            dpkg-query -W -f='${Package} ${Version}\n' "${tools[@]}" 2>/dev/null || true
          } | sha256sum | cut -c1-12)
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
unpack_qt >>"$log" 2>&1 || fail "unpacking the qt6-base source failed; log: $log"

qt_environment || fail "the qt6-base source has no date in debian/changelog; log: $log"
configure_qt >>"$log" 2>&1 || fail "configuring Qt failed; log: $log"
build_qt >>"$log" 2>&1 || fail "building Qt failed; log: $log"
install_qt >>"$log" 2>&1 || fail "installing Qt failed; log: $log"
# Qt 6.7 made the Windows Vista style plugin into the modern Windows one.
style=qwindowsvistastyle
dpkg --compare-versions "$upstream" lt 6.7 || style=qmodernwindowsstyle
for part in bin/Qt6Core.dll bin/Qt6Gui.dll bin/Qt6Widgets.dll bin/Qt6Test.dll \
            plugins/platforms/qwindows.dll "plugins/styles/$style.dll" \
            lib/cmake/Qt6/Qt6Config.cmake licenses/debian-copyright; do
  [ -f "$prefix.partial/$part" ] || fail "the Qt build did not install $part; log: $log"
done
# No installed file may name the folder it was built in, nor the clone's toolchain file; the
# prefix is the one folder that Qt's own files (pkg-config's, CMake's, qmake's) may name.
named=$(grep -rlF -e "$work" -e "$toolchain" "$prefix.partial" | sed "s|^$prefix\.partial/||" ||
        true)
[ -z "$named" ] ||
  fail "installed files name the build folder $work or $toolchain: ${named//$'\n'/ }"
echo "$version" >"$prefix.partial/.complete"
mv "$prefix.partial" "$prefix"
rm -rf "$work"
echo "windows-qt: done ($(du -sh "$prefix" | cut -f1))" >&2
echo "$prefix"
