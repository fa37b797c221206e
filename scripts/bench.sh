#!/usr/bin/env bash
# Builds and runs the benchmarks; every figure is one line
#   <figure>: <value> <unit> (budget <budget> <unit>[, <r>x bare])
# (a figure measured against the bare Qt Quick view of bench/firstframe gives
# its ratio to that view in the same run; a reference figure has no budget).
#
#   ./scripts/bench.sh [section...] [--benchmark_...]
#
# Sections, all of them when none is named:
#   model       the task model's operations at 100, 1,000 and 10,000 tasks
#               (medians of five repetitions; --benchmark_... options go to it)
#   firstframe  start to the card's first frame against the bare view (medians
#               of 15 rounds of one fresh process per mode), once with empty
#               graphics shader caches (a first start) and once with the caches
#               the earlier starts left (every later start)
#   laterstart  a later start of the real program: its memory idle 30 s and the
#               first opening of its main window by a second start, against the
#               bare view (bench/laterstart.py; BENCH_ROUNDS rounds, default 5;
#               BENCH_BEFORE=<an older build's todo> measures that one alike)
#   letgo       the memory of the real program after its main page was let go
#               (opened, closed, the page's idle time shortened to 15 s, measured
#               30 s after the log's "main page let go"), against the bare view
#               with a card, and the main window brought back then
#               (bench/laterstart.py --letgo; BENCH_ROUNDS, BENCH_BEFORE as above)
#   page        in Chromium: the main page's applyState and redraw of 5,000 tasks,
#               the review's row sets over 10,000 tasks and its redraw with 5,000
#               in the quarter, a quarter report over 10,000 tasks
#   edits       what a card edit costs the real program's interface thread at
#               10,000 tasks, and ten tasks a second typed for a minute
#               (bench/editcost.py; BENCH_BEFORE measures that build alike)
#
# The window sections run on a private virtual desktop; the machine's load is
# printed before and after.
#
# "./scripts/bench.sh soak [kill|malformed] [options]" runs instead the soak of
# the real program on a private virtual desktop: SIGKILL during rapid card
# edits, and starts on damaged data.json files (options: bench/soak.py --help).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
PACKAGES+=(python3)

if [ "${1:-}" = soak ]; then
  shift
  install_packages
  build --target todo
  trap stop_display EXIT
  start_display desktop
  /usr/bin/python3 -u "$ROOT/bench/soak.py" --program "$BUILD/todo" "$@"
  exit
fi

sections=() model_args=()
for arg in "$@"; do
  case "$arg" in
    model|firstframe|laterstart|letgo|page|edits) sections+=("$arg") ;;
    --benchmark_*) model_args+=("$arg") ;;
    *) echo "unknown section or option: $arg (see the head of $0)" >&2; exit 2 ;;
  esac
done
[ ${#sections[@]} -eq 0 ] && sections=(model firstframe laterstart letgo page edits)
wants() { [[ " ${sections[*]} " == *" $1 "* ]]; }

load() { awk -v n="$(nproc)" '{ printf "load %s %s %s on %d CPUs", $1, $2, $3, n }' /proc/loadavg; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
times() { awk -v a="$1" -v f="$2" 'BEGIN { printf "%.0f", a * f }'; }

failed=0
install_packages
targets=()
wants model && targets+=(bench_model)
wants firstframe || wants laterstart || wants letgo && targets+=(firstframe)
wants laterstart || wants letgo || wants edits && targets+=(todo)
wants page && targets+=(web_modules)
build --target "${targets[@]}"
echo "machine: $(load) at the start"

if wants model; then
  # Google Benchmark's medians as figures: a card operation at most 8 ms (half
  # a frame), the interface thread's share of a write of 10,000 tasks at most 4 ms.
  "$BUILD/bench/bench_model" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_format=json "${model_args[@]}" 2>/dev/null | /usr/bin/python3 -c '
import json, sys
names = {"AddTask": ("card: add a task", 8), "ToggleTask": ("card: complete a task", 8),
         "DeleteThenUndo": ("card: delete then undo", 8), "SetAllCarry": ("card: keep all", 8),
         "SetAllAside": ("card: set all aside", 8),
         "DayTickRebuild": ("card: rebuild on a new day", 8),
         "StoreWriteInterfaceShare": ("data.json write, share of the interface thread", 4),
         "ParseAndSerialise": ("one parse and one serialisation", None),
         "StoreWrite": ("data.json write, serialised and replaced", None)}
for run in json.load(sys.stdin)["benchmarks"]:
    if run.get("aggregate_name") != "median":
        continue
    bench, size = run["run_name"].split("/")[:2]
    name, budget = names.get(bench[3:], (bench, None))
    if bench.endswith("InterfaceShare") and size != "10000":
        budget = None
    told = f" (budget {budget} ms)" if budget else " (reference)"
    ms = run["real_time"]
    print(f"{name} ({int(size):,} tasks): {ms:.2f} ms{told}")
'
fi

if wants firstframe || wants laterstart || wants letgo || wants edits; then
  trap stop_display EXIT
  start_display desktop
fi

if wants firstframe; then
  export MESA_SHADER_CACHE_DIR="$BUILD/bench-shader-cache"   # the driver's compiled shaders
  export XDG_CACHE_HOME="$BUILD/bench-cache"                 # Qt's shader programs
  modes=(bare card-only card)
  for cache in cold warm; do
    # Rounds of one start of each mode, so that all modes meet the same load.
    declare -A runs=()
    [ "$cache" = warm ] && for mode in "${modes[@]}"; do "$BUILD/bench/firstframe" "$mode" >/dev/null 2>&1; done
    for i in $(seq 1 15); do
      for mode in "${modes[@]}"; do
        [ "$cache" = cold ] && rm -rf "$MESA_SHADER_CACHE_DIR" "$XDG_CACHE_HOME"
        runs[$mode]+="$("$BUILD/bench/firstframe" "$mode" 2>/dev/null | tail -n 1) "
      done
    done
    bare=$(echo ${runs[bare]} | tr ' ' '\n' | median)
    echo "first frame (bare view, $cache shader cache): $bare ms (reference)"
    for mode in card-only card; do
      ms=$(echo ${runs[$mode]} | tr ' ' '\n' | median)
      # The budget holds for every later start (warm caches); the first start is told.
      budget="budget $(times "$bare" 1.5) ms"
      [ "$cache" = cold ] && budget="no budget"
      echo "first frame ($mode, $cache shader cache): $ms ms ($budget, $(ratio "$ms" "$bare")x bare)"
    done
    unset runs
  done
  unset MESA_SHADER_CACHE_DIR XDG_CACHE_HOME
fi

if wants laterstart; then
  before=()
  [ -n "${BENCH_BEFORE:-}" ] && before=(--before "$BENCH_BEFORE")
  cache=$(mktemp -d)
  MESA_SHADER_CACHE_DIR="$cache/mesa" /usr/bin/python3 -u "$ROOT/bench/laterstart.py" \
    --program "$BUILD/todo" --firstframe "$BUILD/bench/firstframe" --cache "$cache/xdg" \
    --rounds "${BENCH_ROUNDS:-5}" "${before[@]}" || failed=1   # a typed task was lost
  rm -rf "$cache"
fi

if wants letgo; then
  before=()
  [ -n "${BENCH_BEFORE:-}" ] && before=(--before "$BENCH_BEFORE")
  cache=$(mktemp -d)
  MESA_SHADER_CACHE_DIR="$cache/mesa" /usr/bin/python3 -u "$ROOT/bench/laterstart.py" --letgo \
    --program "$BUILD/todo" --firstframe "$BUILD/bench/firstframe" --cache "$cache/xdg" \
    --rounds "${BENCH_ROUNDS:-5}" "${before[@]}" || failed=1
  rm -rf "$cache"
fi

if wants page; then
  # As the page's tests run Node: from tests/web, with the modules the build installed.
  (cd "$ROOT/tests/web" && node bench/applystate.mjs) | awk '
    /^[a-z]+: [0-9]+ tasks/ { lang = $1; sub(":", "", lang); tasks = $2 }
    /applyState \+ redraw/ { printf "page: applyState and full redraw (%s tasks, %s, p90): %s ms (budget 30 ms)\n", tasks, lang, $8 }'
  (cd "$ROOT/tests/web" && node bench/review.mjs && node bench/report.mjs) | grep '^page: '
fi

if wants edits; then
  before=()
  [ -n "${BENCH_BEFORE:-}" ] && before=(--before "$BENCH_BEFORE")
  /usr/bin/python3 -u "$ROOT/bench/editcost.py" --program "$BUILD/todo" "${before[@]}" || failed=1
fi

echo "machine: $(load) at the end"
exit "$failed"
