#!/usr/bin/env bash
# Fuzzes the booking file reader and the amount grammar of files with
# libFuzzer under ASan and UBSan, starting from the sample month.
#   scripts/fuzz.sh [SECONDS]     (default 300)
# Needs clang and its fuzzer runtime (Debian: clang, libclang-rt-14-dev).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
out=build/fuzz
mkdir -p "$out/corpus"
cp tests/cli/month/*.csv "$out/corpus/"
clang++ -std=c++20 -g -O1 -I. -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  tests/fuzz/booking_csv_fuzz.cpp tools/cli/booking_csv.cpp core/file_amount.cpp \
  -o "$out/booking_csv_fuzz"
"$out/booking_csv_fuzz" -max_total_time="$seconds" -max_len=4096 "$out/corpus"
