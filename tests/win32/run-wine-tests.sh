#!/usr/bin/env bash
# Runs the Windows platform tests under Wine, in a throw-away prefix whose registry keys are made
# here with `wine reg`. Usage: run-wine-tests.sh DIR-WITH-THE-TEST-EXES TOOL.exe
set -euo pipefail
bin=$(cd "$1" && pwd)
tool=$2

# The tool itself: a GUI program, no console, with our icon and version.
headers=$(x86_64-w64-mingw32-objdump -p "$tool")
grep -q 'Subsystem.*(Windows GUI)' <<<"$headers" || { echo "not a GUI program" >&2; exit 1; }
resources=$(x86_64-w64-mingw32-objdump -x "$tool")
grep -q 'IDI_ICON1' <<<"$resources" || { echo "no icon resource" >&2; exit 1; }
# Version strings are UTF-16 in the resource section.
for text in "Tolvane Script Generator" "0.01"; do
  LC_ALL=C grep -q "$(printf '%s' "$text" | sed 's/./&\\x00/g')" -aP "$tool" ||
    { echo "no '$text' in the version information" >&2; exit 1; }
done
echo "ok: the tool is a GUI program with its icon and version"
# Its manifest, in the resources as it was written: Windows 10 and 11, the DPI awareness that Qt
# sets at start, long paths and Common Controls 6.
for text in '<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>' '>PerMonitorV2<' \
            '>true/pm<' '<longPathAware' 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' \
            'level="asInvoker"'; do
  LC_ALL=C grep -qaF "$text" "$tool" || { echo "no '$text' in the manifest" >&2; exit 1; }
done
echo "ok: the tool has its manifest"

export WINEPREFIX
WINEPREFIX=$(mktemp -d)
export WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
cleanup() { wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX"; }
trap cleanup EXIT

bash "$(dirname "$0")/../wine/prefix.sh" "$WINEPREFIX"
# One server for every step: a server that stops between steps and starts again for the next
# one can, on a busy machine, lose the step in between.
wineserver -p
c="$WINEPREFIX/drive_c"

reg() { # tries again before it fails: the step's registry must be as written
  for _ in 1 2 3; do wine reg "$@" >/dev/null 2>&1 && return 0; sleep 1; done
  echo "wine reg $* failed" >&2
  return 1
}
unreg() { # the key must be gone, or the next step tests something else
  for _ in 1 2 3; do
    wine reg delete "$1" /f >/dev/null 2>&1 || true
    wine reg query "$1" >/dev/null 2>&1 || return 0
    sleep 1
  done
  echo "could not delete $1" >&2
  return 1
}
run() { # phase and arguments; prints the checks, fails on any failed one
  echo "-- $*"
  wine "$bin/win32_platform_tests.exe" "$@" | tr -d '\r'
}

values='HKLM\SOFTWARE\TolvaneTest\Values'
reg add "$values" /v WithZero /t REG_SZ /d 'C:\Program Files\With Zero\info.exe' /f
reg add "$values" /v Number /t REG_DWORD /d 0x0A0B0C0D /f
reg add "$values" /v Long /t REG_SZ /d "$(printf 'L%.0s' $(seq 1100))" /f
# The 1024-byte buffer's edge: 1023 characters and the zero fill it, 1024 do not fit.
reg add "$values" /v Fill /t REG_SZ /d "$(printf 'F%.0s' $(seq 1023))" /f
reg add "$values" /v Over /t REG_SZ /d "$(printf 'O%.0s' $(seq 1024))" /f
reg add "$values" /v Binary /t REG_BINARY /d 01020304 /f
# reg add always stores the terminating zero; a hex(1) entry stores text without one.
printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\TolvaneTest\\Values]\r\n"NoZero"=hex(1):41,42,43\r\n' \
  > "$c/nozero.reg"
wine reg import 'C:\nozero.reg' >/dev/null 2>&1
run values

info='HKLM\SOFTWARE\Microsoft\Shared Tools\MSINFO'
location='HKLM\SOFTWARE\Microsoft\Shared Tools Location'
unreg "$info"
unreg "$location"
run unavailable

# A path with spaces, beside a trap that a command line split at the first space would start.
msinfo='C:\Program Files\Common Files\Microsoft Shared\MSInfo\msinfo32.exe'
mkdir -p "$c/Program Files/Common Files/Microsoft Shared/MSInfo"
cp "$bin/fake_program.exe" "$c/Program Files/Common Files/Microsoft Shared/MSInfo/msinfo32.exe"
cp "$bin/fake_program.exe" "$c/Program.exe"
reg add "$info" /v PATH /t REG_SZ /d "$msinfo" /f
run started "$msinfo"

# The first key names a program that is not there: nothing starts.
reg add "$info" /v PATH /t REG_SZ /d 'C:\Missing\msinfo32.exe' /f
run unavailable

# Only the second key: its folder, without the program, then with it.
unreg "$info"
reg add "$location" /v MSINFO /t REG_SZ /d 'C:\Tolvane Info' /f
mkdir -p "$c/Tolvane Info"
run unavailable
cp "$bin/fake_program.exe" "$c/Tolvane Info/MSINFO32.EXE"
run started 'C:\Tolvane Info\MSINFO32.EXE'
echo "all Wine checks passed"
