#!/bin/sh
# A stand-in for the engine in tests: it computes nothing, but writes chosen
# listings where the real one would and ends with a chosen exit code.
#
# Copy it into the test's current folder as "astrolog.exe" (or
# "astrolog.exe.pif"), or start it from a script there that sets
# NIVOR_FAKE_NAME to that name (the name the log shows); it is started as "astrolog.exe -i input.txt" and, like
# the real engine, works in the folder astrolog/ below the current folder when
# that folder exists. Every variable is optional:
#   NIVOR_FAKE_CHART  a file copied to chart.txt at every run
#   NIVOR_FAKE_DIR    a folder: each file that the switch file names after
#                     "/os" or "/Xo" (chart.txt, riseset.txt, risesetn.txt,
#                     wheel.txt, aspects.txt, chart.wmf) is copied from it when
#                     it is there
#   NIVOR_FAKE_LOG    a file that gets, per run, a line "<launcher> <args>",
#                     the switch file as read, and a line "----"
#   NIVOR_FAKE_EXIT   the exit code (default 0)
#   NIVOR_FAKE_STDERR a line written to standard error before the end
#   NIVOR_FAKE_STDOUT text written to standard output before the end (printf
#                     escapes such as \n are expanded)
#   NIVOR_FAKE_SLEEP  seconds to sleep before the end (a hanging engine)
# Relative paths in these variables count from the current folder.

# Like any engine but Nivor's own, it has no serving mode: the front end's
# handshake fails and it gets switch files, as every run here expects.
if [ "$1" = "--serve" ]; then
    echo "astrolog.exe: unknown switch --serve" >&2
    exit 1
fi

dir=.
[ -d astrolog ] && dir=astrolog
input="$dir/input.txt"
[ "$1" = "-i" ] && [ -n "$2" ] && input="$dir/$2"

if [ -n "$NIVOR_FAKE_LOG" ]; then
    {
        printf '%s' "${NIVOR_FAKE_NAME:-$(basename "$0")}"
        printf ' %s' "$@"
        printf '\n'
        cat "$input" 2>/dev/null
        printf -- '----\n'
    } >>"$NIVOR_FAKE_LOG"
fi

if [ -n "$NIVOR_FAKE_CHART" ]; then
    cp "$NIVOR_FAKE_CHART" "$dir/chart.txt" || exit 125
fi

if [ -n "$NIVOR_FAKE_DIR" ] && [ -f "$input" ]; then
    for name in $(tr -d '\r' <"$input" | sed -n -e 's#^/os \([^/ ]*\)$#\1#p' -e 's#^/Xo \([^/ ]*\)$#\1#p'); do
        if [ -f "$NIVOR_FAKE_DIR/$name" ]; then
            cp "$NIVOR_FAKE_DIR/$name" "$dir/$name" || exit 125
        fi
    done
fi

if [ -n "$NIVOR_FAKE_STDOUT" ]; then
    printf "$NIVOR_FAKE_STDOUT"
fi
if [ -n "$NIVOR_FAKE_STDERR" ]; then
    printf '%s\n' "$NIVOR_FAKE_STDERR" >&2
fi
if [ -n "$NIVOR_FAKE_SLEEP" ]; then
    sleep "$NIVOR_FAKE_SLEEP"
fi

exit "${NIVOR_FAKE_EXIT:-0}"
