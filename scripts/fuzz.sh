#!/usr/bin/env bash
# Fuzzes the file readers with libFuzzer under ASan and UBSan:
#   booking_csv  the booking file of talvi-cli and the amount grammar of
#                files, starting from the sample month;
#   text_file    the text file reader of imports, its field readers and
#                the code pages;
#   datimp_lines the line formats of the text import;
#   bank_statement the camt.053, MT940 and QIF readers, starting from the
#                statement fixtures.
#   scripts/fuzz.sh [SECONDS] [TARGET]   (default 300 seconds, every target)
# Needs clang and its fuzzer runtime (Debian: clang, libclang-rt-14-dev).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
only=${2:-}
out=build/fuzz
flags=(-std=c++20 -g -O1 -I. -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)

run() {
  local name=$1
  shift
  [[ -z "$only" || "$only" == "$name" ]] || return 0
  mkdir -p "$out/$name-corpus"
  cp tests/cli/month/*.csv "$out/$name-corpus/"
  clang++ "${flags[@]}" "$@" -o "$out/${name}_fuzz"
  "$out/${name}_fuzz" -max_total_time="$seconds" -max_len=4096 "$out/$name-corpus"
}

run booking_csv tests/fuzz/booking_csv_fuzz.cpp tools/cli/booking_csv.cpp core/file_amount.cpp \
  core/code_pages.cpp core/cp1252.cpp
run text_file tests/fuzz/text_file_reader_fuzz.cpp interchange/text_file_reader.cpp core/code_pages.cpp \
  core/cp1252.cpp core/file_amount.cpp
run datimp_lines tests/fuzz/datimp_lines_fuzz.cpp interchange/datimp_lines.cpp interchange/text_file_reader.cpp \
  core/code_pages.cpp core/cp1252.cpp core/file_amount.cpp
mkdir -p "$out/bank_statement-corpus"
for f in tests/bankstatements/fixtures/*; do
  # The first byte chooses the reader: 0 camt.053, 1 MT940, 2 QIF.
  case "$f" in
    *.xml) { printf '\x00'; cat "$f"; } > "$out/bank_statement-corpus/$(basename "$f")" ;;
    *.mt940) { printf '\x01'; cat "$f"; } > "$out/bank_statement-corpus/$(basename "$f")" ;;
    *.qif) { printf '\x02'; cat "$f"; } > "$out/bank_statement-corpus/$(basename "$f")" ;;
  esac
done
run bank_statement tests/fuzz/bank_statement_fuzz.cpp bankstatements/camt_reader.cpp \
  bankstatements/mt940_reader.cpp bankstatements/qif_reader.cpp bankstatements/incoming_booking.cpp \
  core/code_pages.cpp core/cp1252.cpp $(xml2-config --cflags) $(xml2-config --libs)
