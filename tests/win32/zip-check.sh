#!/usr/bin/env bash
# Checks that the portable zip holds nothing of its builder's account or file system, as zipinfo
# shows it: no extra field (Info-ZIP's Unix owner and time fields), every member the mode 100644
# and the build's time, the members in sorted order.
#   zip-check.sh ZIP SOURCE_DATE_EPOCH
set -euo pipefail
usage() { sed -n '2,/^set -/{/^set -/d;s/^# \{0,1\}//;p;}' "$0"; }
case "${1:-}" in
  -h | --help) usage; exit 0 ;;
  -*) echo "zip-check.sh: unknown option '$1'" >&2; usage >&2; exit 2 ;;
esac
[ $# -eq 2 ] || { echo "zip-check.sh: wrong number of arguments" >&2; usage >&2; exit 2; }
zip=$1
epoch=$2
fail() { echo "zip-check: $zip: $*" >&2; exit 1; }
command -v zipinfo >/dev/null || fail "zipinfo is missing: install unzip (scripts/deps.sh windows)"

report=$(zipinfo -v "$zip")
members=$(zipinfo -1 "$zip")
count=$(wc -l <<<"$members")
[ "$(grep -c '^  length of extra field: *0 bytes$' <<<"$report")" -eq "$count" ] ||
  fail "a member has an extra field: $(grep -m1 -A3 'central-directory extra field contains' <<<"$report" | tr -s ' \n' ' ')"
[ "$(grep -c '^  Unix file attributes (100644 octal):' <<<"$report")" -eq "$count" ] ||
  fail "a member's mode is not 100644: $(grep '^  Unix file attributes' <<<"$report" | grep -v 100644 | head -n 1)"
# The zip's DOS time holds even seconds, in the time zone the builder gave: UTC.
when=$(LC_ALL=C date -u -d "@$((epoch / 2 * 2))" '+%Y %b %-d %H:%M:%S')
[ "$(grep -c "^  file last modified on (DOS date/time): *$when\$" <<<"$report")" -eq "$count" ] ||
  fail "a member's time is not $when: $(grep '(DOS date/time)' <<<"$report" | grep -v "$when" | head -n 1)"
[ "$members" = "$(LC_ALL=C sort <<<"$members")" ] || fail "the members are not in sorted order"
echo "ok: $count members, no extra field, mode 100644, $when"
