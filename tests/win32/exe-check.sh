#!/usr/bin/env bash
# Checks one thing in the headers or resources of a Windows program.
#
#   exe-check.sh subsystem TOOL.exe     a GUI program, with no console window
#   exe-check.sh icon TOOL.exe          the icon resource Explorer and the task bar show
#   exe-check.sh text TOOL.exe TEXT     TEXT among the version information's strings
#   exe-check.sh manifest TOOL.exe      its manifest: Windows 10 and 11, the DPI awareness that
#                                       Qt sets at start, long paths and Common Controls 6
set -euo pipefail
usage() { sed -n '2,/^set -/{/^set -/d;s/^# \{0,1\}//;p;}' "$0"; }
case "${1:-}" in
  -h | --help) usage; exit 0 ;;
  -*) echo "exe-check.sh: unknown option '$1'" >&2; usage >&2; exit 2 ;;
esac
case "${1:-} $#" in
  "text 3" | "subsystem 2" | "icon 2" | "manifest 2") ;;
  *) echo "exe-check.sh: wrong arguments: $*" >&2; usage >&2; exit 2 ;;
esac
check=$1
tool=$2
objdump=x86_64-w64-mingw32-objdump
case "$check" in
  subsystem)
    headers=$($objdump -p "$tool")
    grep -q 'Subsystem.*(Windows GUI)' <<<"$headers" ||
      { echo "$tool is not a GUI program: $(grep Subsystem <<<"$headers")" >&2; exit 1; } ;;
  icon)
    resources=$($objdump -x "$tool")
    grep -q 'IDI_ICON1' <<<"$resources" || { echo "$tool has no icon resource" >&2; exit 1; } ;;
  text)
    # The version strings are UTF-16 in the resource section: each byte of an ASCII text, then
    # a zero.
    pattern=$(printf '%s' "$3" | od -An -tx1 -v | tr -s ' \n' ' ' |
      sed 's/ \([0-9a-f][0-9a-f]\)/\\x\1\\x00/g; s/ //g')
    LC_ALL=C grep -qaP "$pattern" "$tool" ||
      { echo "no '$3' in the version information of $tool" >&2; exit 1; } ;;
  manifest)
    # The manifest is in the resources as it was written, in UTF-8.
    for text in '<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>' '>PerMonitorV2<' \
                '>true/pm<' '<longPathAware' 'level="asInvoker"' \
                'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"'; do
      LC_ALL=C grep -qaF "$text" "$tool" ||
        { echo "no '$text' in the manifest of $tool" >&2; exit 1; }
    done ;;
esac
echo "ok: $check ${3:-}"
