#!/usr/bin/env bash
# Builds the Debian package and the source tarball from the default build and checks them as a
# packager would: lintian with no error or warning, the hardening that Debian's build flags give,
# the files the package holds, its Installed-Size, the tarball's version file and SHA256SUMS. With CI set (as on CI) it also installs the package with apt, checks where its
# files went, starts the installed program headless, checks that it is still running after a
# second, ends it and removes the package.
# Usage: scripts/package-check.sh   (after the default preset is built; takes no options)
set -euo pipefail
usage() { sed -n '2,/^set -/{/^set -/d;s/^# \{0,1\}//;p;}' "$0"; }
case "${1:-}" in
  -h | --help) usage; exit 0 ;;
  '') ;;
  *) echo "package-check.sh: unknown option '$1'" >&2; usage >&2; exit 2 ;;
esac
cd "$(dirname "$0")/../build/default"
app_id=org.example.tolvane.scriptgenerator

need() { # TOOL PACKAGE
  command -v "$1" >/dev/null || { echo "package-check.sh: $1 is missing: install $2 (scripts/deps.sh test)" >&2; exit 1; }
}
need cpack cmake
need ninja ninja-build
need dpkg-deb dpkg
need lintian lintian
need hardening-check devscripts

# Brought up to date first: a commit since the last build configures again, for its own time.
cmake --build . >/dev/null
rm -f tolvane-script-generator_*.deb tolvane-script-generator-*.tar.gz
cpack -G DEB >/dev/null
cmake --build . --target source-tarball >/dev/null
deb=$(ls tolvane-script-generator_*.deb)
tarball=$(ls tolvane-script-generator-*.tar.gz)
echo "== package $deb and source $tarball"
dpkg-deb --field "$deb" Package Version Maintainer Depends Installed-Size
sha256sum --check --strict SHA256SUMS
# The tarball's version file is the build's: the same number as the package, and HEAD's commit.
version=$(dpkg-deb --field "$deb" Version)
facts=$(tar -xzOf "$tarball" "${tarball%.tar.gz}/source-version.txt") ||
  { echo "$tarball has no ${tarball%.tar.gz}/source-version.txt" >&2; exit 1; }
grep -qx "build-number ${version##*.}" <<<"$facts" ||
  { echo "$tarball's source-version.txt does not give build number ${version##*.}" >&2; exit 1; }

echo "== lintian"
# Every tag down to the notes shown, and a failure for any error or warning. Its temporary files
# go in a folder of its own: it leaves one (mldbm-elf-*) behind in /tmp.
lintian_tmp=$(mktemp -d)
TMPDIR=$lintian_tmp lintian --display-level '>=info' --fail-on error,warning "$deb" ||
  { rm -rf "$lintian_tmp"; echo "lintian found errors or warnings in $deb" >&2; exit 1; }
rm -rf "$lintian_tmp"

echo "== hardening"
# What every compile and link of the tool was given: Debian's hardening flags.
commands=$(ninja -t commands tolvane-script-generator)
compiles=$(grep -E -- ' -c [^ ]+\.cpp$' <<<"$commands" | grep -c -- '-o [^ ]*\.o ' || true)
[ "$compiles" -gt 0 ] || { echo "no compile command found for the tool" >&2; exit 1; }
for flag in -D_FORTIFY_SOURCE=2 -O2 -fstack-protector-strong -fstack-clash-protection \
            -fcf-protection -ffile-prefix-map=; do
  with=$(grep -E -- ' -c [^ ]+\.cpp$' <<<"$commands" | grep -c -F -- " $flag" || true)
  [ "$with" -eq "$compiles" ] ||
    { echo "$flag is missing from $((compiles - with)) of the tool's $compiles compiles" >&2; exit 1; }
done
link=$(grep -E -- '-o app/tolvane-script-generator ' <<<"$commands")
for flag in -Wl,-z,relro -Wl,-z,now; do
  grep -q -F -- "$flag" <<<"$link" || { echo "$flag is missing from the tool's link" >&2; exit 1; }
done
# What the shipped, stripped program shows. The tool makes no libc call whose bound the
# compiler cannot prove, so hardening-check finds no checked function to count; the compiles
# above show that _FORTIFY_SOURCE is in force.
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
# Its own verdict is left aside (it counts the fortify line as a failure); each line is read here.
report=$(hardening-check --verbose "$unpacked/usr/bin/tolvane-script-generator" || true)
echo "$report"
for check in "Position Independent Executable" "Stack protected" "Read-only relocations" \
             "Immediate binding"; do
  grep -q "^ $check: yes" <<<"$report" || { echo "hardening-check: $check is not yes" >&2; exit 1; }
done
grep -q -E "^ Fortify Source functions: (yes|no, only unprotected functions found!)" <<<"$report" ||
  { echo "hardening-check: Fortify Source functions is not yes" >&2; exit 1; }
if grep -a -q -F "$(cd ../.. && pwd)" "$unpacked/usr/bin/tolvane-script-generator"; then
  echo "the program holds the path of the source folder" >&2
  exit 1
fi
depends=$(dpkg-deb --field "$deb" Depends)
case "$depends" in
  *libqt6widgets6*) ;;
  *) echo "the package does not depend on Qt's widgets library: '$depends'" >&2; exit 1 ;;
esac
# The fixed layout needs a font with Arial's measures.
case ", $depends," in
  *", fonts-liberation | fonts-liberation2,"*) ;;
  *) echo "the package does not depend on Liberation Sans for Arial: '$depends'" >&2; exit 1 ;;
esac
contents=$(dpkg-deb --contents "$deb")
for path in usr/bin/tolvane-script-generator \
            "usr/share/applications/$app_id.desktop" \
            "usr/share/metainfo/$app_id.metainfo.xml" \
            "usr/share/icons/hicolor/48x48/apps/$app_id.png" \
            "usr/share/icons/hicolor/256x256/apps/$app_id.png" \
            "usr/share/icons/hicolor/scalable/apps/$app_id.svg"; do
  grep -q " \./$path\$" <<<"$contents" || { echo "the package lacks /$path" >&2; exit 1; }
done
# Installed-Size by dpkg-gencontrol's rule, from what the package holds whatever it was built on:
# each file or link rounded up to a KiB (a link is as long as its target), a KiB for each folder
# and for the top one.
installed=$(dpkg-deb --field "$deb" Installed-Size)
counted=$(awk '{ type = substr($1, 1, 1) }
               type == "-" { kib += int(($3 + 1023) / 1024); next }
               type == "l" { n = split($0, parts, " -> "); kib += int((length(parts[n]) + 1023) / 1024); next }
               type == "h" { next }
               $NF == "./" { top = 1 }
               { kib += 1 }
               END { print kib + (top ? 0 : 1) }' <<<"$contents")
[ "$installed" = "$counted" ] ||
  { echo "the package's Installed-Size is $installed KiB; its files count $counted by dpkg's rule" >&2; exit 1; }

if [ -z "${CI:-}" ]; then
  echo "package built and checked; set CI=1 to install it and start it as CI does"
  exit 0
fi

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "./$deb" >/dev/null
trap 'rm -rf "$unpacked"; DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get remove -y -qq tolvane-script-generator >/dev/null' EXIT
for path in /usr/bin/tolvane-script-generator \
            "/usr/share/applications/$app_id.desktop" \
            "/usr/share/metainfo/$app_id.metainfo.xml" \
            /usr/share/icons/hicolor/{16x16,24x24,32x32,48x48,64x64,128x128,256x256}/apps/$app_id.png \
            "/usr/share/icons/hicolor/scalable/apps/$app_id.svg"; do
  [ -f "$path" ] || { echo "not installed: $path" >&2; exit 1; }
done
desktop-file-validate "/usr/share/applications/$app_id.desktop"
appstreamcli validate --no-net "/usr/share/metainfo/$app_id.metainfo.xml" >/dev/null

QT_QPA_PLATFORM=offscreen /usr/bin/tolvane-script-generator >/dev/null 2>&1 &
pid=$!
sleep 1
if ! kill -0 "$pid" 2>/dev/null; then
  echo "the installed program did not keep running" >&2
  exit 1
fi
kill "$pid"
wait "$pid" 2>/dev/null || true
echo "installed, started and still running after a second: ok"
