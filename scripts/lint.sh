#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Static checks of our code: clang-tidy (the checks in .clang-tidy) and
# cppcheck (warning, performance, portability and style; the few suppressed
# are listed in scripts/cppcheck-suppressions.txt). Qt's headers and the
# generated moc/rcc files are not checked. Fails on any finding.
#   scripts/lint.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build test >/dev/null
build=${X3COS_LINT_BUILD_DIR:-build-lint}
ours='(errors|numeric|numbertext|plot|ui|app|tests|bench)/'
status=0

# clang-tidy reads the compile commands of a clang build with every target
# (fuzzers and benchmarks included); only the generated moc files need to exist.
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_GLOBAL_AUTOGEN_TARGET=ON -DX3COS_FUZZ=ON -DX3COS_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target autogen >/dev/null
start=$SECONDS
if run-clang-tidy -p "$build" -quiet -j"$(nproc)" "^$PWD/$ours" >"$build/clang-tidy.log" 2>&1; then
  echo "clang-tidy: no finding ($((SECONDS - start)) s)"
else
  echo "clang-tidy: FAILED"
  sed 's/\x1b\[[0-9;]*m//g' "$build/clang-tidy.log" | grep -E '(warning|error):' | sed "s|$PWD/||" | sort -u
  status=1
fi

start=$SECONDS
if cppcheck --enable=warning,performance,portability,style --std=c++20 --language=c++ --library=qt \
     --library=googletest --inline-suppr --quiet --error-exitcode=1 --suppress=missingIncludeSystem \
     --suppress=missingInclude --suppressions-list=scripts/cppcheck-suppressions.txt -j"$(nproc)" \
     -I errors -I numeric -I plot -I numbertext -I ui -I tests/support -I tests/fuzz -I bench errors numeric numbertext plot ui app tests bench \
     >"$build/cppcheck.log" 2>&1; then
  echo "cppcheck: no finding ($((SECONDS - start)) s)"
else
  echo "cppcheck: FAILED"
  cat "$build/cppcheck.log"
  status=1
fi
exit $status
