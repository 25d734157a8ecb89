#!/usr/bin/env bash
# Builds the fuzz targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer) and runs
# each one briefly on seeds from a sample installation and on those in fuzz/seeds/<target>/;
# then, in the same build, the parts-data library's checks under threads (fennix-sanitized.sh)
# and the walk through Kez (kez-walk-sanitized.sh).
# Usage: scripts/fuzz-smoke.sh [seconds per target]   (default 5)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-5}"
if ! command -v clang++ >/dev/null; then
  echo "fuzz-smoke: clang++ not found, skipped"
  exit 0
fi
build=build-fuzz
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
generator=()
[ -f "$build/CMakeCache.txt" ] || generator=(-G Ninja)
cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" \
  -DKEZ_FUZZ=ON -DKEZ_TESTS=OFF -DKEZ_BENCH=OFF -DKEZ_WERROR="${KEZ_WERROR:-OFF}" >/dev/null
cmake --build "$build" --target fuzzers kezsample fennix fennixcall kez kezest kezonline --parallel

sample="$build/sample"
rm -rf "$sample"
"$build/bin/kezsample" "$sample" >/dev/null
export KEZ_REGISTRY="$sample/registry.reg" KEZ_WINDIR="$sample/windows"

status=0
for target in "$build"/fuzzers/*; do
  [ -f "$target" ] && [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  if [ -f "fuzz/$name.seeds" ]; then
    while read -r pattern; do
      [ -n "$pattern" ] || continue
      for f in $sample/$pattern; do [ -f "$f" ] && cp "$f" "$corpus/"; done
    done < "fuzz/$name.seeds"
  fi
  if [ -d "fuzz/seeds/$name" ]; then
    cp fuzz/seeds/"$name"/* "$corpus/"
  fi
  if "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
       "$corpus" >"$build/$name.log" 2>&1; then
    echo "fuzz-smoke: $name ran clean for ${seconds}s"
  else
    echo "fuzz-smoke: $name FAILED; see $build/$name.log"
    tail -n 30 "$build/$name.log"
    status=1
  fi
done
scripts/fennix-sanitized.sh "$build" || status=1
scripts/kez-walk-sanitized.sh "$build" || status=1
exit $status
