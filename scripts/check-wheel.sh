#!/usr/bin/env bash
# Builds the wheel from a clean clone of HEAD, installs it into a fresh
# virtual environment and runs the Python tests against the installed module
# from outside any source tree, as a user of the package would.
#
#   check-wheel.sh [PYTHON]     PYTHON builds and hosts the venv (default: Debian's)
#
# Every interpreter listed in EXTRA_PYTHONS (e.g. "python3.10 python3.13")
# that exists also gets a venv with the same wheel and a smoke test: the
# wheel is built once for the stable ABI and must load on each of them.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
PYTHON=${1:-$(command -v /usr/bin/python3 || command -v python3)}
work=$(mktemp -d /tmp/maradune-wheel-check.XXXXXX)
trap 'rm -rf "$work"' EXIT

git clone -q "$source_dir" "$work/src"
"$PYTHON" -m pip wheel -q --no-build-isolation --no-deps -w "$work/dist" "$work/src"
wheel=$(ls "$work"/dist/maradune_rs-*-cp310-abi3-*.whl)
echo "check-wheel: built $(basename "$wheel")"

# System site packages give the venv pytest, mypy and the test oracles.
"$PYTHON" -m venv --system-site-packages "$work/venv"
"$work/venv/bin/python" -m pip install -q --no-index --no-deps "$wheel"

cd "$work"  # outside the source tree: only the installed module can be imported
"$work/venv/bin/python" - <<'PY'
import importlib.metadata, sys
import maradune_rs
assert maradune_rs.__file__.startswith(sys.prefix), maradune_rs.__file__
assert importlib.metadata.version("maradune_rs") == maradune_rs.__version__
print(maradune_rs.analyze("mail jane@example.com"))
PY

for extra in ${EXTRA_PYTHONS:-}; do
  "$extra" -c pass >/dev/null 2>&1 || { echo "check-wheel: no $extra here, skipped"; continue; }
  venv="$work/venv-$(basename "$extra")"
  "$extra" -m venv "$venv"
  "$venv/bin/python" -m pip install -q --no-index --no-deps "$wheel"
  "$venv/bin/python" -c '
import sys, maradune_rs
found = maradune_rs.analyze("mail jane@example.com")
assert found == [{"entity_type": "EMAIL_ADDRESS", "start": 5, "end": 21, "score": 0.85}], found
assert maradune_rs.anonymize("mail jane@example.com", operator="mask", masking_char="#") == "mail " + "#" * 16
print("check-wheel: Python", sys.version.split()[0], "loads the wheel")'
done

# Last, so the test runner's summary closes the output.
PYTHONDONTWRITEBYTECODE=1 "$work/venv/bin/python" -m pytest -q -p no:cacheprovider \
  --rootdir "$work" "$work/src/bindings/python/tests"
