#!/usr/bin/env bash
# Builds the benchmarks in their own folder (build-bench, or KORVANE_BENCH_BUILD), runs the ones that carry a
# figure an issue asked for, and prints one table: benchmark, figure, goal, pass/fail. Figures without a goal
# are printed as "info". The simulation figures are measured on one core (taskset), as their goals say.
#   tools/bench.sh              build, run, print the table
#   tools/bench.sh --no-build   run what is built
#   tools/bench.sh --all        also build and run every other benchmark in bench/ and print each run's figures
#                               (time per iteration and counters) after the table; combines with --no-build
# Needs the packages tools/build.sh installs, python3 for the table and, for the GL frame figures, a display
# (xvfb-run is used when DISPLAY is not set).
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KORVANE_BENCH_BUILD:-$top/build-bench}"
jobs="${KORVANE_BENCH_JOBS:-3}"
out="$build/bench-results"
say() { printf '==> %s\n' "$*" >&2; }

benches=(skirmish_bench frame_bench startup_bench geometry_bench physics_bench tank_bench net_match_bench
  startup_exec_bench menu_frames_bench missions_bench navigator_bench online_bench autoaim_bench garage_bench
  env_build_bench inventory_pages_bench ground_units_bench env_objects_bench start_floor_bench envatlas_bench
  pathai_bench)
build_them=1
all=0
for arg in "$@"; do
  case "$arg" in
    --no-build) build_them=0 ;;
    --all) all=1 ;;
    *) echo "usage: tools/bench.sh [--no-build] [--all]" >&2; exit 64 ;;
  esac
done
# The rest of bench/ (every *_bench.cpp the table does not read), run by --all.
others=()
if [ "$all" = 1 ]; then
  for src in "$top"/bench/*_bench.cpp; do
    name="$(basename "$src" .cpp)"
    [[ " ${benches[*]} " == *" $name "* ]] || others+=("$name")
  done
fi
if [ "$build_them" = 1 ]; then
  export CCACHE_BASEDIR="$top" CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
  say "Configuring $build"
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_UNITY=ON -DKORVANE_BENCH=ON >/dev/null
  say "Building ${benches[*]} and the sample data ($jobs jobs)"
  cmake --build "$build" -j "$jobs" --target "${benches[@]}" "${others[@]}" gamedata korvane korvane-gameserver \
    minimal_gl_start swap_probe >&2
fi
mkdir -p "$out"

# One core for the simulation figures; the last one the machine offers.
core="$(($(nproc) - 1))"
pin=(taskset -c "$core")
command -v taskset >/dev/null || pin=()
gl=()
[ -z "${DISPLAY:-}" ] && gl=(xvfb-run -a -s "-screen 0 1280x720x24")

run() { # name, then the benchmark's own arguments
  local name="$1"
  shift
  say "Running $name"
  (cd "$build" && KORVANE_BUILD_DIR="$build" KORVANE_HEADLESS=1 "$@" --benchmark_out="$out/$name.json" \
    --benchmark_out_format=json >"$out/$name.log" 2>&1) || say "$name failed (see $out/$name.log)"
}
run skirmish_bench "${pin[@]}" bin/skirmish_bench --benchmark_repetitions=3
run physics_bench "${pin[@]}" bin/physics_bench --benchmark_filter='/64'
run tank_bench "${pin[@]}" bin/tank_bench --benchmark_filter='/64'
run startup_bench bin/startup_bench --benchmark_filter='FolderLookups|PakMemberOpen|ConfigLoad|MatchLoad|MenuLoad'
run geometry_bench bin/geometry_bench --benchmark_filter='GridSearch' --benchmark_repetitions=10
LIBGL_ALWAYS_SOFTWARE=1 run frame_bench "${gl[@]}" bin/frame_bench
run net_match_bench bin/net_match_bench
run startup_exec_bench "${gl[@]}" bin/startup_exec_bench
# The start against the floor on the last two cores, every program started there alike (llvmpipe's threads
# kept to them).
pin2=(taskset -c "$((core > 0 ? core - 1 : 0)),$core")
command -v taskset >/dev/null || pin2=()
LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=2 run start_floor_bench "${gl[@]}" "${pin2[@]}" bin/start_floor_bench
run menu_frames_bench bin/menu_frames_bench
run inventory_pages_bench bin/inventory_pages_bench
run missions_bench "${pin[@]}" bin/missions_bench
run navigator_bench "${pin[@]}" bin/navigator_bench
run ground_units_bench "${pin[@]}" bin/ground_units_bench
run pathai_bench "${pin[@]}" bin/pathai_bench
run online_bench bin/online_bench
run autoaim_bench "${pin[@]}" bin/autoaim_bench
run env_build_bench "${pin[@]}" bin/env_build_bench
run env_objects_bench "${pin[@]}" bin/env_objects_bench
LIBGL_ALWAYS_SOFTWARE=1 run garage_bench "${gl[@]}" bin/garage_bench
LIBGL_ALWAYS_SOFTWARE=1 run envatlas_bench "${gl[@]}" bin/envatlas_bench
# The others under the display too (some draw), the simulation ones unpinned: their figures are for information.
for name in "${others[@]}"; do
  LIBGL_ALWAYS_SOFTWARE=1 run "$name" "${gl[@]}" "bin/$name"
done

python3 - "$out" "${others[@]}" <<'EOF'
import json, os, sys

out = sys.argv[1]
others = sys.argv[2:]
rows = []


def load(name):
    path = os.path.join(out, name + ".json")
    try:
        with open(path) as f:
            return json.load(f).get("benchmarks", [])
    except (OSError, ValueError):
        return None


def pick(benches, prefix, aggregate=None):
    """The first run whose name starts with prefix (the median of repetitions when asked)."""
    for b in benches or []:
        if not b["name"].startswith(prefix) or b.get("error_occurred"):
            continue
        if aggregate is None and b.get("run_type") == "aggregate":
            continue
        if aggregate is not None and b.get("aggregate_name") != aggregate:
            continue
        return b
    return None


def row(bench, figure, value, fmt, goal=None, ok=None):
    if value is None:
        rows.append((bench, figure, "missing", goal or "-", "FAIL" if goal else "-"))
        return
    rows.append((bench, figure, fmt.format(value), goal or "-", ("pass" if ok(value) else "FAIL") if goal else "info"))


def ms(b):
    """Real time of one iteration in milliseconds."""
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]
    return b["real_time"] * scale


# Simulation: each doubling of the tanks at most 2.3 times the step; 64 tanks at least 50 times real time.
sk = load("skirmish_bench")
for mode in ("LastManStanding", "FreeForAll"):
    steps = {n: pick(sk, f"BM_{mode}/{n}/", "median") for n in (4, 16, 64)}
    us = {n: (b["us_per_step"] if b else None) for n, b in steps.items()}
    for n in (4, 16, 64):
        row("skirmish_bench", f"{mode} {n} tanks, us per step", us[n], "{:.0f}")
    for lo, hi in ((4, 16), (16, 64)):
        per = (us[hi] / us[lo]) ** 0.5 if us[lo] and us[hi] else None
        row("skirmish_bench", f"{mode} {lo}->{hi} tanks, cost per doubling", per, "{:.2f}x", "<= 2.3x",
            lambda v: v <= 2.3)
    b = steps[64]
    row("skirmish_bench", f"{mode} 64 tanks, times real time (1 core)", b["sim_per_wall"] if b else None,
        "{:.1f}x", ">= 50x", lambda v: v >= 50.0)

ph = pick(load("physics_bench"), "BM_TanksDriving/64")
row("physics_bench", "64 tanks driving, physics times real time", ph["x_real_time"] if ph else None, "{:.1f}x")
tk = pick(load("tank_bench"), "BM_ComputerTanksDriveAndFire/64")
row("tank_bench", "64 computer tanks fighting, times real time", tk["sim_per_wall"] if tk else None, "{:.1f}x")

# The environment database's packer: 2,000 rectangles packed into atlas pages in under a second.
ea = pick(load("envatlas_bench"), "BM_PackAtlas/2000")
row("envatlas_bench", "2,000 rectangles packed, ms", ms(ea) if ea else None, "{:.0f}", "< 1000 ms",
    lambda v: v < 1000.0)
# Its load: the sample match's props from the database no slower than from their mesh files.
el = pick(load("envatlas_bench"), "BM_SampleMatchPropsLoad/1")
row("envatlas_bench", "sample match props, mesh files time over database time", el.get("ratio_mesh_files_to_database")
    if el else None, "{:.2f}x", ">= 1x", lambda v: v >= 1.0)

# Start-up: folder lookups and config loading grow linearly (4,000 files in well under 100 ms); a pak
# member opens in a tenth of the 0.2-0.3 ms it took when every open reopened the archive.
st = load("startup_bench")
for name, label in (("BM_FolderLookups", "folder lookups"), ("BM_ConfigLoad", "config loading")):
    t = {n: pick(st, f"{name}/{n}") for n in (250, 1000, 4000)}
    grow = ms(t[4000]) / ms(t[1000]) if t[1000] and t[4000] else None
    row("startup_bench", f"{label}, 4,000 over 1,000 (linear: 4)", grow, "{:.2f}x", "<= 5x", lambda v: v <= 5.0)
    if name == "BM_FolderLookups":
        row("startup_bench", "folder lookups of 4,000 files", ms(t[4000]) if t[4000] else None, "{:.1f} ms",
            "< 100 ms", lambda v: v < 100.0)
pak = pick(st, "BM_PakMemberOpen/4000")
row("startup_bench", "pak member open (4,000 members)", ms(pak) * 1e3 if pak else None, "{:.1f} us", "<= 30 us",
    lambda v: v <= 30.0)

# The match load (last man standing on the sample skirmish) under 3 s; the menus' loads (the run's first, with
# its one-time work, and two after a match) are shown as their mean.
ml = pick(st, "BM_MatchLoad")
row("startup_bench", "match load, headless", ms(ml) if ml else None, "{:.0f} ms", "< 3000 ms", lambda v: v < 3000.0)
mn = pick(st, "BM_MenuLoad")
row("startup_bench", "menus' load, headless (mean of 3)", ms(mn) if mn else None, "{:.0f} ms")

# Grid search: the spread between repetitions stays under 20 %.
geo = load("geometry_bench")
for b in geo or []:
    if b.get("aggregate_name") == "cv" and b["name"].startswith("BM_GridSearch"):
        name = b["name"].replace("BM_GridSearch<&", "").replace(">", "").replace("_cv", "")
        row("geometry_bench", f"grid search {name}, spread", b["real_time"] * 100.0, "{:.1f} %", "< 20 %",
            lambda v: v < 20.0)

# Frame: the deferred tier within 3 times the forward frame.
fr = load("frame_bench")
fwd, dfr = pick(fr, "BM_FrameScene/1/"), pick(fr, "BM_FrameScene/-2/")
row("frame_bench", "forward frame", fwd["ms_per_frame"] if fwd else None, "{:.2f} ms")
row("frame_bench", "deferred frame over forward", dfr.get("ratio_to_forward") if dfr else None, "{:.2f}x", "<= 3x",
    lambda v: v <= 3.0)
# Each stage's share of the deferred frame (the stages timed apart, the device finishing at each boundary).
stages = pick(fr, "BM_FrameStages/-2/")
if stages:
    known = {"geometry target", "objects", "LightManager::RenderLightBuffer", "LightingPassOpaque",
             "LightingPassVegetation", "Sky::Render", "bloom", "post pass", "DepthEffects"}
    parts = {k: v for k, v in stages.items() if k in known}
    total = sum(parts.values())
    for name, value in sorted(parts.items(), key=lambda kv: -kv[1]):
        row("frame_bench", "deferred stage " + name + ", share", 100.0 * value / total if total else None, "{:.0f} %")

# Hosted match: 15 scripted guests, 7 taken and 8 refused; the host's network work per step and each guest's
# traffic.
nm = pick(load("net_match_bench"), "BM_HostedMatchWithGuests")
c = lambda key: nm[key] if nm and key in nm else None
row("net_match_bench", "guests taken", c("taken"), "{:.0f}", "= 7", lambda v: v == 7)
row("net_match_bench", "guests refused at once", c("refused"), "{:.0f}", "= 8", lambda v: v == 8)
row("net_match_bench", "host network work per step", c("net_us_per_step"), "{:.0f} us", "<= 1000 us",
    lambda v: v <= 1000.0)
row("net_match_bench", "host whole step", c("us_per_step"), "{:.0f} us")
row("net_match_bench", "down per guest", c("down_Bps"), "{:.0f} B/s", "<= 40 KB/s", lambda v: v <= 40000.0)
row("net_match_bench", "up per guest", c("up_Bps"), "{:.0f} B/s", "<= 5 KB/s", lambda v: v <= 5000.0)

# The game's start: build/bin/korvane executed until the menus are up, then its processor use while idle.
ex = pick(load("startup_exec_bench"), "BM_ExecToMenus")
row("startup_exec_bench", "start to the menus (mean of 3)", ms(ex) if ex else None, "{:.0f} ms", "< 2000 ms",
    lambda v: v < 2000.0)
row("startup_exec_bench", "menus idle, cores used", ex.get("idle_cores") if ex else None, "{:.3f}", "< 0.25",
    lambda v: v < 0.25)
row("startup_exec_bench", "menus idle, main thread's cores", ex.get("idle_cores_main_thread") if ex else None,
    "{:.3f}")

# The start against a minimal SDL2 program that shows one GL frame (bin/minimal_gl_start), each from its exec
# to a frame on the screen: the game's first frame within 1.3 times the floor, the hangar menu's and the
# skirmish's first match frame within 2 times; the memory at the menu and ten seconds into the skirmish.
sf = pick(load("start_floor_bench"), "BM_StartAgainstFloor")
g = lambda key: sf[key] if sf and key in sf else None
row("start_floor_bench", "floor: minimal SDL2 GL program's first frame", g("floor_ms"), "{:.0f} ms")
row("start_floor_bench", "first frame over the floor", g("first_frame_x_floor"), "{:.2f}x", "<= 1.3x",
    lambda v: v <= 1.3)
row("start_floor_bench", "hangar menu's first frame over the floor", g("menu_frame_x_floor"), "{:.2f}x", "<= 2x",
    lambda v: v <= 2.0)
row("start_floor_bench", "skirmish's first match frame over the floor", g("match_frame_x_floor"), "{:.2f}x",
    "<= 2x", lambda v: v <= 2.0)
row("start_floor_bench", "first frame", g("first_frame_ms"), "{:.0f} ms")
row("start_floor_bench", "hangar menu's first frame", g("menu_frame_ms"), "{:.0f} ms")
row("start_floor_bench", "skirmish's first match frame", g("match_frame_ms"), "{:.0f} ms")
row("start_floor_bench", "RSS at the menu", g("menu_rss_mb"), "{:.0f} MB", "<= 180 MB", lambda v: v <= 180.0)
row("start_floor_bench", "RSS in the skirmish", g("match_rss_mb"), "{:.0f} MB", "<= 220 MB", lambda v: v <= 220.0)
row("start_floor_bench", "RSS peak at the menu", g("menu_hwm_mb"), "{:.0f} MB")
row("start_floor_bench", "RSS peak in the skirmish", g("match_hwm_mb"), "{:.0f} MB")
row("start_floor_bench", "floor's RSS", g("floor_rss_mb"), "{:.0f} MB")

# The drills page: built in under 100 ms; entering it and paging through its levels make no menu item.
mf = load("menu_frames_bench")
b = pick(mf, "BM_DrillsBuild")
row("menu_frames_bench", "drills page build", ms(b) if b else None, "{:.1f} ms", "< 100 ms", lambda v: v < 100.0)
for name, label in (("BM_DrillsEnter", "entering"), ("BM_DrillsPaging", "paging 100 levels")):
    b = pick(mf, name)
    row("menu_frames_bench", f"drills page {label}, items made", b.get("items_made") if b else None, "{:.0f}",
        "= 0", lambda v: v == 0)

# The garage: ten tank cards drawn with one 2D flush each, within twice the main menu's frame time.
ga = load("garage_bench")
b = pick(ga, "BM_GarageTenCards")
row("garage_bench", "garage, 10 cards", ms(b) if b else None, "{:.2f} ms")
row("garage_bench", "garage, flushes a card", b.get("flushes_per_card") if b else None, "{:.2f}", "<= 1",
    lambda v: v <= 1.0)
row("garage_bench", "garage over main menu", b.get("vs_main_menu") if b else None, "{:.2f}x", "<= 2x",
    lambda v: v <= 2.0)
b = pick(ga, "BM_ComparisonWithTheListOpen")
row("garage_bench", "comparison, list open", ms(b) if b else None, "{:.2f} ms")
# The inventory: a category of 1,000 cards sorted and laid out again in under 10 ms, in each sort order.
ip = load("inventory_pages_bench")
for mode in range(4):
    b = pick(ip, f"BM_CategoryRebuild1000/{mode}")
    row("inventory_pages_bench", f"1,000 cards rebuilt, sort {mode}", ms(b) if b else None, "{:.2f} ms", "< 10 ms",
        lambda v: v < 10.0)

# Missions: each route, site or layout generated in at most 100 ms; two simulated minutes of each mission at
# 20 or more simulated seconds per wall second (one core).
mi = load("missions_bench")
for b in mi or []:
    name = b["name"]
    if b.get("run_type") == "aggregate" or b.get("error_occurred"):
        continue
    if name.endswith("Generation"):
        row("missions_bench", name[3:], ms(b), "{:.1f} ms", "<= 100 ms", lambda v: v <= 100.0)
    elif "MissionPlay" in name and "sim_per_wall" in b:
        row("missions_bench", name[3:].split("/")[0] + ", times real time", b["sim_per_wall"], "{:.1f}x", ">= 20x",
            lambda v: v >= 20.0)
if mi is None:
    row("missions_bench", "missions", None, "", ">= 20x")

# 64 wandering computer tanks: one planning at most per step, a search's expansions at most 3,500, and 20 or
# more simulated seconds per wall second on one core.
nv = load("navigator_bench")
for name in ("BM_NavigatorCourse", "BM_NavigatorSkirmish"):
    b = pick(nv, name)
    g = lambda key: b[key] if b and key in b else None
    label = name[len("BM_Navigator"):].lower()
    row("navigator_bench", f"{label}: most plannings in a step", g("most_plannings_per_step"), "{:.0f}", "<= 1",
        lambda v: v <= 1)
    row("navigator_bench", f"{label}: most expansions of a search", g("most_expansions"), "{:.0f}", "<= 3500",
        lambda v: v <= 3500)
    row("navigator_bench", f"{label}: times real time (1 core)", g("sim_per_wall"), "{:.1f}x", ">= 20x",
        lambda v: v >= 20.0)

# 32 computer cars, 16 cannons and 8 artillery pieces: 20 or more simulated seconds per wall second on one core.
gu = pick(load("ground_units_bench"), "BM_GroundUnits")
row("ground_units_bench", "32 cars, 16 cannons, 8 artillery: times real time (1 core)",
    gu["sim_per_wall"] if gu else None, "{:.1f}x", ">= 20x", lambda v: v >= 20.0)

# The path brains of 64 computer airplanes and 64 computer boats: all 128 updated in under 1 ms a step (one core).
pa = pick(load("pathai_bench"), "BM_PathAI")
g = lambda key: pa[key] if pa and key in pa else None
row("pathai_bench", "64 airplanes and 64 boats, path brains per step (1 core)", g("us_per_step"), "{:.0f} us",
    "< 1000 us", lambda v: v < 1000.0)
row("pathai_bench", "path-brain updates per second (1 core)", g("updates_per_s"), "{:.0f}")

# The game-server client against our server: 200 or more echo requests a second; the main thread's frame under
# 0.5 ms at the 99th percentile while 100 requests run.
on = load("online_bench")
b = pick(on, "BM_EchoRequestsPerSecond")
row("online_bench", "echo requests per second", b.get("requests/s") if b else None, "{:.0f}", ">= 200",
    lambda v: v >= 200.0)
b = pick(on, "BM_UpdateWhile100RequestsRun")
row("online_bench", "frame with 100 requests running, 99th percentile", b.get("p99_ms") if b else None,
    "{:.3f} ms", "< 0.5 ms", lambda v: v < 0.5)

# The player's auto-aim with 1,000 objects in the mode's list: an update that searches under 0.4 ms (1 % of a
# 1/24 s step, one core); the locked update for information.
aa = load("autoaim_bench")
b = pick(aa, "BM_AutoAimSearching")
row("autoaim_bench", "searching update, 1,000 objects", ms(b) if b else None, "{:.3f} ms", "< 0.4 ms",
    lambda v: v < 0.4)
b = pick(aa, "BM_AutoAimLocked")
row("autoaim_bench", "locked update, 1,000 objects", ms(b) if b else None, "{:.3f} ms")

# Environment geometry: sample_match's props assembled from cold files under 0.5 s (a map loads in under 3 s);
# the sample props assembled and packed, and vertices converted with a sway mask, for information.
eb = load("env_build_bench")
b = pick(eb, "BM_SampleMatchPropsCold")
row("env_build_bench", "sample_match's props assembled, cold files", ms(b) if b else None, "{:.2f} ms", "< 500 ms",
    lambda v: v < 500.0)
b = pick(eb, "BM_SamplePropsAssembleAndPack")
row("env_build_bench", "7 sample props assembled and packed", ms(b) if b else None, "{:.2f} ms")
b = pick(eb, "BM_ConvertVerticesWithMask")
row("env_build_bench", "vertices converted with a mask, per second", b.get("items_per_second") / 1e6 if b else None,
    "{:.1f} M")

# Environment views: 10,000 props culled and written for a frame's five views under 2 ms; a frame whose views
# keep their records at least twice as fast.
ev = load("env_objects_bench")
rebuilt = pick(ev, "BM_FiveViewsRebuilt")
kept = pick(ev, "BM_FiveViewsKept")
row("env_objects_bench", "10,000 props, five views written", ms(rebuilt) if rebuilt else None, "{:.3f} ms", "< 2 ms",
    lambda v: v < 2.0)
row("env_objects_bench", "five views kept, speed-up over written",
    ms(rebuilt) / ms(kept) if rebuilt and kept and ms(kept) > 0 else None, "{:.1f} x", ">= 2 x", lambda v: v >= 2.0)

widths = [max(len(str(r[i])) for r in rows + [("benchmark", "figure", "value", "goal", "result")]) for i in range(5)]
line = lambda r: "  ".join(str(c).ljust(w) for c, w in zip(r, widths))
print(line(("benchmark", "figure", "value", "goal", "result")))
print("  ".join("-" * w for w in widths))
for r in rows:
    print(line(r))
failed = sum(1 for r in rows if r[4] == "FAIL")
print(f"\n{failed} of {sum(1 for r in rows if r[3] != '-')} goals not met; results in {out}")

# --all: every run of the other benchmarks (the medians where there are repetitions), its time per iteration
# and its counters, one line each.
if others:
    print("\nThe other benchmarks (no goals: each run's time per iteration and counters)")
    skip = {"name", "family_index", "per_family_instance_index", "run_name", "run_type", "repetitions",
            "repetition_index", "threads", "iterations", "real_time", "cpu_time", "time_unit", "aggregate_name",
            "aggregate_unit", "error_occurred", "error_message", "label"}
    for name in others:
        benches = load(name)
        if benches is None:
            print(f"{name}: no results (see {os.path.join(out, name + '.log')})")
            continue
        repeated = any(b.get("run_type") == "aggregate" for b in benches)
        for b in benches:
            if b.get("error_occurred"):
                print(f"{name}  {b['name']}  error: {b.get('error_message', '')}")
                continue
            if repeated and b.get("aggregate_name") != "median":
                continue
            counters = "  ".join(f"{k}={v:.4g}" for k, v in b.items() if k not in skip and isinstance(v, (int, float)))
            print(f"{name}  {b['name']}  {ms(b):.4g} ms  {counters}".rstrip())
EOF
