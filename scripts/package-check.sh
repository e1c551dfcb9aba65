#!/usr/bin/env bash
# Builds the Debian package from the default build and checks it. With CI set (as on CI) it also
# installs the package with apt, checks where its files went, starts the installed program
# headless, checks that it is still running after a second, ends it and removes the package.
set -euo pipefail
cd "$(dirname "$0")/../build/default"
app_id=org.example.tolvane.scriptgenerator

rm -f tolvane-script-generator_*.deb
cpack -G DEB >/dev/null
deb=$(ls tolvane-script-generator_*.deb)
echo "== package $deb"
dpkg-deb --field "$deb" Package Version Maintainer Depends
depends=$(dpkg-deb --field "$deb" Depends)
case "$depends" in
  *libqt6widgets6*) ;;
  *) echo "the package does not depend on Qt's widgets library: '$depends'" >&2; exit 1 ;;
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

if [ -z "${CI:-}" ]; then
  echo "package built and checked; set CI=1 to install it and start it as CI does"
  exit 0
fi

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "./$deb" >/dev/null
trap 'DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get remove -y -qq tolvane-script-generator >/dev/null' EXIT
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
