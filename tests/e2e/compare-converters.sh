#!/usr/bin/env bash
# Feeds the same generated amount texts to two builds of valutrix-convert and
# requires byte-identical standard output, standard error and exit status:
# both directions, under the C locale (full stop) and the Italian one (comma),
# in each mode asked for: legacy (the window's results, the default) and
# audit (--audit: the window's and the exact legal results side by side, with
# their count of differences). Each run is followed by two short ones on the
# last 1000 texts (at most) with a last line that does not end in '\n': cut before it,
# and ending in a lone '\r' instead (which is part of the text there).
#
#   compare-converters.sh --reference CONVERT --candidate CONVERT --texts GENERATOR
#                         [--candidate-runner 'CMD ARG...'] [--texts-runner 'CMD ARG...']
#                         [--mode legacy|audit]... [--count N] [--work DIR]
#
# A runner is put before the program it belongs to (an emulator such as
# 'qemu-aarch64 -L /usr/aarch64-linux-gnu' for a cross-built one). Each
# program runs with an environment holding LC_ALL alone. The reference must
# show every kind of outcome (converted, unreadable, overflow, invalid
# operation), so a corpus that stopped reaching the arithmetic fails too.
set -euo pipefail

reference= candidate= texts= count=1000000 work=
candidate_runner=() texts_runner=() modes=()
while (($#)); do
  case "$1" in
    --reference) reference=$2; shift 2 ;;
    --candidate) candidate=$2; shift 2 ;;
    --texts) texts=$2; shift 2 ;;
    --candidate-runner) read -r -a candidate_runner <<<"$2"; shift 2 ;;
    --texts-runner) read -r -a texts_runner <<<"$2"; shift 2 ;;
    --mode)
      case "$2" in
        legacy|audit) modes+=("$2") ;;
        *) echo "compare-converters: unknown mode '$2' (legacy or audit)" >&2; exit 2 ;;
      esac
      shift 2 ;;
    --count) count=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    *) echo "compare-converters: unknown argument '$1'" >&2; exit 2 ;;
  esac
done
((${#modes[@]})) || modes=(legacy)
for p in "$reference" "$candidate" "$texts"; do
  if [ -z "$p" ] || [ ! -x "$p" ]; then
    echo "compare-converters: '$p' is not an executable (--reference, --candidate and --texts are needed;" \
         "the reference is an x87 build's cli/valutrix-convert, e.g. from 'make build')" >&2
    exit 2
  fi
done
if cmp -s "$reference" "$candidate"; then
  echo "compare-converters: the reference and the candidate are the same program" >&2
  exit 2
fi
for r in "${candidate_runner[0]:-}" "${texts_runner[0]:-}"; do
  if [ -n "$r" ] && ! command -v "$r" >/dev/null; then
    echo "compare-converters: runner '$r' not found" >&2
    exit 2
  fi
done
# env -i clears PATH, so runners are called by their full path.
((${#candidate_runner[@]})) && candidate_runner[0]=$(command -v "${candidate_runner[0]}")
((${#texts_runner[@]})) && texts_runner[0]=$(command -v "${texts_runner[0]}")
if ! locale -a 2>/dev/null | grep -qix 'it_IT.utf-\?8'; then
  echo "compare-converters: the it_IT.UTF-8 locale is missing (scripts/install-deps.sh makes it)" >&2
  exit 2
fi

own_work=0
if [ -z "$work" ]; then work=$(mktemp -d); own_work=1; fi
mkdir -p "$work"
export LC_ALL=C  # byte-wise tools below

seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }

# Shows the first differing lines of OUT_A and OUT_B with the texts they came from.
show_differences() {
  local input=$1 a=$2 b=$3
  awk -v A="$a" -v B="$b" '
    { if ((getline x < A) <= 0) x = "<none>"; if ((getline y < B) <= 0) y = "<none>" }
    x != y { printf "  line %d: %s\n    reference: %s\n    candidate: %s\n", NR, $0, x, y; if (++n == 10) exit }
  ' "$input"
}

# Runs both converters on INPUT with ARGS... under LOCALE into $work/TAG.*;
# sets rc_ref, rc_cand, t0..t2 and diff_lines, and returns 1 (after showing
# them) when their outputs or exit statuses differ.
run_both() {
  local tag=$1 input=$2 locale=$3
  shift 3
  t0=$EPOCHREALTIME
  rc_ref=0
  env -i LC_ALL="$locale" "$reference" "$@" <"$input" >"$work/$tag.ref.out" 2>"$work/$tag.ref.err" || rc_ref=$?
  t1=$EPOCHREALTIME
  rc_cand=0
  env -i LC_ALL="$locale" "${candidate_runner[@]}" "$candidate" "$@" <"$input" \
    >"$work/$tag.cand.out" 2>"$work/$tag.cand.err" || rc_cand=$?
  t2=$EPOCHREALTIME

  local bad=0 n
  diff_lines=0
  if ! cmp -s "$work/$tag.ref.out" "$work/$tag.cand.out"; then
    diff_lines=$(diff -a "$work/$tag.ref.out" "$work/$tag.cand.out" | grep -c '^<' || true)
    echo "$tag: standard output differs:" >&2
    show_differences "$input" "$work/$tag.ref.out" "$work/$tag.cand.out" >&2
    bad=1
  fi
  if ! cmp -s "$work/$tag.ref.err" "$work/$tag.cand.err"; then
    n=$(diff -a "$work/$tag.ref.err" "$work/$tag.cand.err" | grep -c '^[<>]' || true)
    ((diff_lines += n)) || true
    echo "$tag: standard error differs:" >&2
    diff -a "$work/$tag.ref.err" "$work/$tag.cand.err" | head -n 20 >&2 || true
    bad=1
  fi
  if [ "$rc_ref" != "$rc_cand" ]; then
    echo "$tag: exit status $rc_ref (reference) against $rc_cand (candidate)" >&2
    ((diff_lines += 1)) || true
    bad=1
  fi
  return "$bad"
}

keep_and_fail() {
  echo "compare-converters: the files are kept in $work" >&2
  exit 1
}

# Compares the texts of one direction and locale: writes its report lines
# on standard output and "TEXTS DIFFERENCES" into $work/TAG.totals. Run in
# a process of its own, it ends with status 1 at the first run that differs,
# leaving the files of that run.
compare_case() {
  local direction=$1 locale=$2 mark input short mode tag args bad lines converted unreadable
  local overflow invalid ending total=0 differences=0
  if [ "$locale" = C ]; then mark=.; else mark=,; fi
  input=$work/$direction-${locale%%.*}.txt
  "${texts_runner[@]}" "$texts" "--$direction" --mark "$mark" --count "$count" >"$input"
  # The last texts with the last line unterminated: cut before its '\n',
  # and with a '\r' in place of it.
  short=$((count < 1000 ? count : 1000))
  tail -n "$short" "$input" | head -c -1 >"$input.cut"
  { cat "$input.cut"; printf '\r'; } >"$input.cr"

  for mode in "${modes[@]}"; do
    tag=$direction-${locale%%.*}
    args=("--$direction")
    if [ "$mode" = audit ]; then
      tag+=-audit
      args=(--audit "--$direction")
    fi
    bad=0
    run_both "$tag" "$input" "$locale" "${args[@]}" || bad=1

    lines=$(wc -l <"$work/$tag.ref.out")
    converted=$(grep -c . "$work/$tag.ref.out" || true)
    unreadable=$(grep -c -e "' is not a valid floating point value\.$" -e ' variant of type (String) into type (Double)$' "$work/$tag.ref.err" || true)
    overflow=$(grep -c ': Floating point overflow\.$' "$work/$tag.ref.err" || true)
    invalid=$(grep -c ': Invalid floating point operation\.$' "$work/$tag.ref.err" || true)
    if [ "$rc_ref" -gt 1 ] || [ "$lines" -ne "$count" ]; then
      echo "$tag: the reference failed (exit status $rc_ref, $lines lines of $count)" >&2
      bad=1
    fi
    if ((converted == 0 || unreadable == 0 || overflow == 0 || invalid == 0)); then
      echo "$tag: the texts no longer reach every outcome (converted $converted, unreadable $unreadable," \
           "overflow $overflow, invalid operation $invalid)" >&2
      bad=1
    fi
    if [ "$mode" = audit ] && ! grep -q ' amounts differ between the legacy and the legal result$' "$work/$tag.ref.err"; then
      echo "$tag: the reference gave no count of differences" >&2
      bad=1
    fi
    printf '%-23s %8d texts: %7d converted, %7d unreadable, %6d overflow, %6d invalid operation;' \
      "$tag" "$count" "$converted" "$unreadable" "$overflow" "$invalid"
    printf ' %d differences (reference %ss, candidate %ss)\n' "$diff_lines" "$(seconds "$t0" "$t1")" "$(seconds "$t1" "$t2")"
    ((total += count)) || true
    ((differences += diff_lines)) || true
    ((bad)) && exit 1
    rm -f "$work/$tag".*.out "$work/$tag".*.err

    # The unterminated last line: every one of the texts has its line of
    # output (an empty one for a failure), the last one included.
    for ending in cut cr; do
      run_both "$tag-$ending" "$input.$ending" "$locale" "${args[@]}" || bad=1
      lines=$(wc -l <"$work/$tag-$ending.ref.out")
      if [ "$lines" -ne "$short" ]; then
        echo "$tag-$ending: the reference wrote $lines lines for $short texts" >&2
        bad=1
      fi
      ((differences += diff_lines)) || true
      ((bad)) && exit 1
      rm -f "$work/$tag-$ending".*.out "$work/$tag-$ending".*.err
    done
  done
  rm -f "$input" "$input.cut" "$input.cr"
  echo "$total $differences" >"$work/$direction-${locale%%.*}.totals"
}

# The four cases at once, each in a process of its own (the emulated ones
# take minutes each); their reports in a fixed order after.
cases=() pids=()
for direction in to-euro to-lire; do
  for locale in C it_IT.UTF-8; do
    cases+=("$direction-${locale%%.*}")
    compare_case "$direction" "$locale" >"$work/$direction-${locale%%.*}.report" &
    pids+=($!)
  done
done
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
total=0 differences=0
for c in "${cases[@]}"; do
  cat "$work/$c.report"
  rm -f "$work/$c.report"
  if [ -f "$work/$c.totals" ]; then
    read -r texts_done differences_found <"$work/$c.totals"
    rm -f "$work/$c.totals"
    ((total += texts_done)) || true
    ((differences += differences_found)) || true
  fi
done
((failed)) && keep_and_fail
((own_work)) && rmdir "$work"
echo "compare-converters: $total texts (${modes[*]}), $differences differences;" \
     "each also with its last line unterminated, cut and ending in '\\r'"
