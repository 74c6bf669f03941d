#!/usr/bin/env bash
# Fails when a test registered with CTest in the current build folder has no
# time limit of its own: CTest's default lets a hanging test run for months.
# The install test keeps its 300 seconds.
#
#   tests/check_test_timeouts.sh [CTEST]
set -euo pipefail
ctest=${1:-ctest}
"$ctest" --show-only=json-v1 | python3 -c '
import json, sys
tests = json.load(sys.stdin)["tests"]
bad = []
for test in tests:
    limits = [p["value"] for p in test.get("properties", []) if p["name"] == "TIMEOUT"]
    if not limits or float(limits[0]) <= 0:
        bad.append(test["name"])
    elif test["name"] == "install_test" and float(limits[0]) != 300:
        bad.append(test["name"] + " (not 300 s)")
if bad:
    print("tests without a time limit: " + ", ".join(bad))
    sys.exit(1)
print("%d tests, each with a time limit" % len(tests))
'
