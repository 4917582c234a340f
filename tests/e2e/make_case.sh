#!/usr/bin/env bash
# Makes the expected files of a case from its input with the plain yardstick program:
#   make_case.sh build/dev/tests/areia_simples tests/e2e/cases/NAME
# Check the result by eye (or against a worked example) before committing it.
set -eu
ref=$(realpath "$1")
caso=$(realpath "$2")
rm -rf "$caso/frames" && mkdir -p "$caso/frames"
(cd "$caso/frames" && "$ref" <"$caso/input" >"$caso/stdout")
