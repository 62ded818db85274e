#!/usr/bin/env bash
# valutrix-convert and the C library (through valutrix-lib-lines, lines.c)
# on the same amount texts: the same results line for line, the same
# message for every line that fails, the same exit status. The texts are
# the generated corpus of the converters' comparison (amount-texts) and the
# worked examples of reference-cases.txt, in both decimal marks (the C and
# the Italian locale, whose grouping the legacy euro texts are read by), for
# each pair and mode that the library converts: lire and euro in both modes,
# and the legal results of every currency of the converter's table.
#
#   compare-lines.sh CONVERT LIB-LINES AMOUNT-TEXTS COUNT WORK ['RUNNER ARG...']
# The runner (an emulator) is put before each of the three programs.
set -euo pipefail
convert=$1 lines=$2 texts=$3 count=$4 work=$5
read -r -a runner <<<"${6:-}"
here=$(dirname "$0")
mkdir -p "$work"
problems=0

# converter options | library options | direction of the generated texts
runs=(
  "--to-euro|--from ITL --to EUR --legacy|--to-euro"
  "--to-lire|--from EUR --to ITL --legacy|--to-lire"
  "--to-euro --legal|--from ITL --to EUR|--to-euro"
  "--to-lire --legal|--from EUR --to ITL|--to-lire"
)
# Every currency of the converter's table to and from the euro (a twentieth of
# the texts each), triangulations exact and with rounded euro, both rounding
# rules and other decimals.
few=$(((count + 19) / 20))
codes=$(env -i LC_ALL=C "${runner[@]}" "$convert" --list-currencies | cut -f1)
[ "$(echo "$codes" | wc -l)" -ge 21 ] || { echo "FAIL: the converter lists no currency table"; exit 1; }
for code in $codes; do
  runs+=("--from $code --to EUR --legal|--from $code --to EUR|--to-euro|$few"
         "--from EUR --to $code --legal|--from EUR --to $code|--to-lire|$few")
done
runs+=(
  "--from BGN --to EUR --rounding up|--from BGN --to EUR --rounding up|--to-euro"
  "--from EUR --to BGN --rounding up --decimals 4|--from EUR --to BGN --rounding up --decimals 4|--to-lire"
  "--from DEM --to ITL|--from DEM --to ITL|--to-euro"
  "--from BEF --to ITL --euro-decimals 3|--from BEF --to ITL --euro-decimals 3|--to-euro"
  "--from ITL --to MTL --euro-decimals 6 --rounding up|--from ITL --to MTL --euro-decimals 6 --rounding up|--to-euro"
)

for locale in C it_IT.UTF-8; do
  if [ "$locale" = C ]; then
    mark=. lib_locale=(--mark .)
  else
    mark=, lib_locale=(--mark , --conventions , .)
  fi
  for run in "${runs[@]}"; do
    IFS='|' read -r convert_args lib_args direction run_count <<<"$run"
    name="$locale ${convert_args}"
    input=$work/input.txt
    "${runner[@]}" "$texts" "$direction" --mark "$mark" --count "${run_count:-$count}" >"$input"
    # The worked examples, written with this mark.
    grep -v '^#' "$here/reference-cases.txt" | tr . "$mark" >>"$input"
    status=0
    # shellcheck disable=SC2086
    env -i LC_ALL="$locale" "${runner[@]}" "$convert" $convert_args <"$input" >"$work/convert.out" 2>"$work/convert.err" ||
      status=$?
    lib_status=0
    # shellcheck disable=SC2086
    env -i LC_ALL=C "${runner[@]}" "$lines" $lib_args "${lib_locale[@]}" <"$input" >"$work/lib.out" 2>"$work/lib.err" ||
      lib_status=$?
    sed -n 's/^valutrix-convert: \(line [0-9]*: \)/\1/p' "$work/convert.err" >"$work/convert.messages"
    if ! cmp -s "$work/convert.out" "$work/lib.out"; then
      echo "FAIL: $name: the results differ:"; diff "$work/convert.out" "$work/lib.out" | head -10
      problems=$((problems + 1))
    elif ! cmp -s "$work/convert.messages" "$work/lib.err"; then
      echo "FAIL: $name: the messages differ:"; diff "$work/convert.messages" "$work/lib.err" | head -10
      problems=$((problems + 1))
    elif [ "$status" -ne "$lib_status" ]; then
      echo "FAIL: $name: exit status $status, the library's $lib_status"
      problems=$((problems + 1))
    else
      echo "ok: $name: $(wc -l <"$input") lines, $(wc -l <"$work/lib.err") failed"
    fi
  done
done
exit $((problems > 0))
