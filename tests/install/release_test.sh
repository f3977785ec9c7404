#!/usr/bin/env bash
# The source release: scripts/release made twice gives the same bytes, holds
# the commands and build files of a checkout and none of its build folders,
# and configures with CMake as it stands (the full build from it is what
# scripts/play and scripts/test do).
#
#   release_test.sh SOURCE_DIR CMAKE
#
# Exits 77 (skipped) outside a git checkout, where there is nothing to release.
set -uo pipefail

source_dir=$(realpath "$1")
cmake_command=$2
git -C "$source_dir" rev-parse --verify --quiet HEAD >/dev/null 2>&1 || {
  echo "skipped: $source_dir is not a git checkout"
  exit 77
}
work=$(mktemp -d "${TMPDIR:-/tmp}/tavine-release.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
pass() { echo "ok: $*"; }

first=$("$source_dir/scripts/release" "$work/one" 2>"$work/one.txt") || { cat "$work/one.txt" >&2; exit 1; }
second=$("$source_dir/scripts/release" "$work/two" 2>"$work/two.txt") || { cat "$work/two.txt" >&2; exit 1; }
name=$(basename "$first" .tar.gz)
[[ "$name" =~ ^tavine-[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "the release is named $name"
if cmp -s "$first" "$second"; then
  pass "two releases of the same commit are the same bytes"
else
  fail "two releases of the same commit differ"
fi

listing=$(tar tzf "$first") || fail "the release is no gzip tarball"
for file in scripts/play scripts/test scripts/common.sh CMakeLists.txt data/CMakeLists.txt README.md LICENSE .ci/run; do
  grep -qx "$name/$file" <<<"$listing" || fail "the release lacks $file"
done
outside=$(grep -v "^$name/" <<<"$listing" | head -n 3)
[[ -z "$outside" ]] || fail "the release has files outside $name/: $outside"
built=$(grep -E "^$name/(build[^/]*|\.git|fuzz/out)/" <<<"$listing" | head -n 3)
[[ -z "$built" ]] || fail "the release holds build output: $built"

mkdir -p "$work/unpacked"
tar xzf "$first" -C "$work/unpacked" || fail "the release does not unpack"
[[ -x "$work/unpacked/$name/scripts/play" && -x "$work/unpacked/$name/scripts/test" ]] ||
  fail "scripts/play and scripts/test are not executable in the release"
if "$cmake_command" -S "$work/unpacked/$name" -B "$work/build" -G Ninja -DTAVINE_TESTS=OFF -DTAVINE_BENCH=OFF \
  >"$work/configure.txt" 2>&1; then
  pass "the release configures"
else
  fail "the release does not configure: $(tail -n 20 "$work/configure.txt")"
fi

((failures == 0)) || exit 1
