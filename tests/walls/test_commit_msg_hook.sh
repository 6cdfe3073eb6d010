#!/usr/bin/env bash
# The commit-message hook: a subject of 72 characters passes, one of 73 is refused, Polish
# letters count as one character each, comment lines before the subject are not the subject.
set -uo pipefail
hook=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
repeat() { # text, times
    local i out=""
    for ((i = 0; i < $2; i++)); do out+=$1; done
    printf '%s' "$out"
}
check() { # name, expected status, message text
    printf '%b' "$3" >"$work/message"
    "$hook" "$work/message" 2>"$work/said"
    local status=$?
    if [ "$status" -ne "$2" ]; then
        echo "FAIL $1: status $status, expected $2"; cat "$work/said"; failures=$((failures + 1))
    elif [ "$2" -ne 0 ] && ! grep -q 'at most 72' "$work/said"; then
        echo "FAIL $1: refused without saying why"; failures=$((failures + 1))
    else
        echo "ok   $1"
    fi
}
check "72 characters pass" 0 "$(repeat a 72)\n\nbody $(repeat b 200)\n"
check "73 characters are refused" 1 "$(repeat a 73)\n"
check "72 Polish letters pass" 0 "$(repeat ż 72)\n"
check "73 Polish letters are refused" 1 "$(repeat ą 73)\n"
check "a comment line is not the subject" 0 "# $(repeat c 100)\nShort subject\n"
check "a long body line is allowed" 0 "Short\n\n$(repeat d 120)\n"
exit $((failures > 0))
