#!/usr/bin/env bash
# Makes sure what the build needs is present, installing Debian packages only
# for what is truly missing.
#
#   install-deps.sh [GROUP...]     groups: build test fuzz wheel
#                                  (default: build test)
#
# "Present" is decided by what the build uses (a command, a pkg-config
# module, a header, a Python module), not by asking dpkg, so a machine that
# has everything from elsewhere is never blocked. When something is missing
# and apt-get is usable (as root), the matching Debian packages are
# installed; otherwise the script says what is missing and exits 0, leaving
# CMake's own error to name what it could not find.
#
# PYTHON chooses the interpreter whose modules are checked (default: Debian's
# /usr/bin/python3 when present, else python3 on PATH).
set -euo pipefail

PYTHON=${PYTHON:-$(command -v /usr/bin/python3 || command -v python3 || echo python3)}
CXX=${CXX:-$(command -v g++ || command -v c++ || echo g++)}

# group      Debian package          probe
requirements=(
  "build      g++                     command:g++"
  "build      cmake                   command:cmake"
  "build      ninja-build             command:ninja"
  "build      make                    command:make"
  "build      pkg-config              command:pkg-config"
  "build      libre2-dev              pkg-config:re2"
  "build      libicu-dev              pkg-config:icu-uc"
  "build      libprotobuf-dev         pkg-config:protobuf"
  "build      libssl-dev              pkg-config:libcrypto"
  "build      libphonenumber-dev      header:phonenumbers/phonenumberutil.h"
  "build      python3                 command:$PYTHON"
  "build      python3-dev             python-header:Python.h"
  "test       libgtest-dev            pkg-config:gtest_main"
  "test       libgmock-dev            pkg-config:gmock"
  "test       python3-pytest          python:pytest"
  "test       python3-stdnum          python:stdnum"
  "test       python3-phonenumbers    python:phonenumbers"
  "test       python3-mypy            python:mypy.api"
  "fuzz       clang                   command:clang++"
  "fuzz       libclang-rt-14-dev      fuzzer-runtime:"
  "wheel      python3-pip             python:pip"
  "wheel      python3-venv            python:ensurepip"
)

present() {
  local kind=${1%%:*} what=${1#*:}
  case $kind in
    command) command -v "$what" >/dev/null 2>&1 ;;
    pkg-config) command -v pkg-config >/dev/null 2>&1 && pkg-config --exists "$what" ;;
    header) printf '#include <%s>\n' "$what" | "$CXX" -E -x c++ - >/dev/null 2>&1 ;;
    python-header)
      local include
      include=$("$PYTHON" -c 'import sysconfig; print(sysconfig.get_paths()["include"])' 2>/dev/null) &&
        [ -f "$include/$what" ] ;;
    python) "$PYTHON" -c "import $what" >/dev/null 2>&1 ;;
    fuzzer-runtime)
      # libFuzzer's runtime is what -fsanitize=fuzzer links.
      command -v clang++ >/dev/null 2>&1 &&
        [ -f "$(clang++ -print-resource-dir)/lib/linux/libclang_rt.fuzzer-x86_64.a" ] ;;
    *) echo "install-deps: unknown probe $1" >&2; return 1 ;;
  esac
}

groups=("$@")
[ "${#groups[@]}" -gt 0 ] || groups=(build test)
for g in "${groups[@]}"; do
  case $g in build|test|fuzz|wheel) ;; *) echo "install-deps: unknown group $g" >&2; exit 2 ;; esac
done

missing=()
for line in "${requirements[@]}"; do
  read -r group package probe <<<"$line"
  for g in "${groups[@]}"; do
    if [ "$g" = "$group" ] && ! present "$probe"; then
      missing+=("$package")
    fi
  done
done

[ "${#missing[@]}" -gt 0 ] || exit 0

if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null 2>&1; then
  echo "install-deps: missing: ${missing[*]}" >&2
  echo "install-deps: on Debian or Ubuntu, as root: apt-get install ${missing[*]}" >&2
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if ! { apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}"; }; then
  echo "install-deps: apt-get could not install ${missing[*]}; the build will say what it lacks" >&2
fi
