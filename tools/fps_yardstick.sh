#!/usr/bin/env bash
# The skirmish's frame rate on software rendering beside a yardstick: BZFlag's solo match (Debian's
# bzflag-client and bzflag-server, another 3D tank game; the server on 127.0.0.1 only). Both run in one Xvfb
# of 1280 x 720 of this script's own, with Mesa's llvmpipe (LIBGL_ALWAYS_SOFTWARE=1, LP_NUM_THREADS the number
# of cores), pinned (taskset) to the same cores, each with bin/swap_probe.so preloaded to time its buffer swaps:
#   ours      KORVANE_START_MAP=sample_skirmish KORVANE_START_MODE=9 (nine computer tanks), from the match's
#             first frame
#   BZFlag    bzfs on 127.0.0.1 and the client with -solo 9 (nine robot tanks); "i" spawns the player's tank
# Each run waits --warmup seconds, then counts the swaps of --seconds and the processor time the processes
# used meanwhile. The runs alternate; the medians and their ratio are printed last.
# --ours names the game binaries in the build's bin folder (comma-separated, default korvane): a change is
# weighed by copying the game from before it beside the new one and timing both in the same alternation.
#   tools/fps_yardstick.sh [--build DIR] [--cores 6,7] [--runs 3] [--seconds 20] [--warmup 8] [--ours korvane,...]
#                          [--ours-only | --bzflag-only]
# Needs the build's bin/korvane, bin/swap_probe.so (cmake --build DIR --target korvane swap_probe gamedata),
# Xvfb, xdotool and, for the yardstick, apt-get install bzflag-client bzflag-server.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
exec python3 - "$top" "$@" <<'EOF'
import argparse, os, re, signal, socket, struct, subprocess, sys, tempfile, time

top = sys.argv[1]
ap = argparse.ArgumentParser(prog="tools/fps_yardstick.sh")
ap.add_argument("--build", default=os.path.join(top, "build-bench"))
ap.add_argument("--cores", default="6,7")
ap.add_argument("--runs", type=int, default=3)
ap.add_argument("--seconds", type=float, default=20.0)
ap.add_argument("--warmup", type=float, default=8.0)
ap.add_argument("--ours", default="korvane")
ap.add_argument("--ours-only", action="store_true")
ap.add_argument("--bzflag-only", action="store_true")
args = ap.parse_args(sys.argv[2:])
build = os.path.abspath(args.build)
probe = os.path.join(build, "bin", "swap_probe.so")
cores = args.cores
ncores = len([c for part in cores.split(",") for c in ([part] if "-" not in part else
              range(int(part.split("-")[0]), int(part.split("-")[1]) + 1))])
work = tempfile.mkdtemp(prefix="fps_yardstick.")
procs = []


def say(text):
    print("==> " + text, file=sys.stderr, flush=True)


def cpu_seconds(pids):
    total = 0.0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/stat") as f:
                rest = f.read().rsplit(")", 1)[1].split()
            total += (int(rest[11]) + int(rest[12])) / os.sysconf("SC_CLK_TCK")
        except (OSError, IndexError, ValueError):
            pass
    return total


def stop(proc):
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def wait_for(path, pattern, seconds, proc):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        with open(path, errors="replace") as f:
            if re.search(pattern, f.read()):
                return True
        if proc.poll() is not None:
            return False
        time.sleep(0.05)
    return False


def swaps_between(path, t0, t1):
    count = 0
    with open(path, errors="replace") as f:
        for m in re.finditer(r"swap-probe swap \d+ (\d+)\n", f.read()):
            if t0 <= int(m.group(1)) <= t1:
                count += 1
    return count


def window(pids, log):
    """Swaps per second and cores used over --seconds, after --warmup."""
    time.sleep(args.warmup)
    c0, t0 = cpu_seconds(pids), time.monotonic_ns()
    time.sleep(args.seconds)
    c1, t1 = cpu_seconds(pids), time.monotonic_ns()
    span = (t1 - t0) * 1e-9
    return swaps_between(log, t0, t1) / span, (c1 - c0) / span


def base_env(display):
    env = {k: v for k, v in os.environ.items() if not k.startswith("KORVANE_")}
    env.update(DISPLAY=display, LIBGL_ALWAYS_SOFTWARE="1", LP_NUM_THREADS=str(ncores), LD_PRELOAD=probe,
               SWAP_PROBE_SWAPS="1000000000")
    return env


def ours(display, run, binary="korvane"):
    user = "4242902"
    folder = os.path.join(build, "save", user)
    subprocess.run(["rm", "-rf", folder], check=True)
    os.makedirs(folder)
    with open(os.path.join(folder, "graphics.cfg"), "wb") as f:
        f.write(struct.pack("<iii", 1280, 720, 1))
    env = base_env(display)
    env.update(KORVANE_USER_ID=user, KORVANE_HEADLESS="1", KORVANE_START_MAP="sample_skirmish",
               KORVANE_START_MODE="9")
    log = os.path.join(work, f"{binary}.{run}.log")
    with open(log, "w") as out:
        proc = subprocess.Popen(["taskset", "-c", cores, os.path.join(build, "bin", binary)], env=env,
                                cwd=os.path.join(build, "bin"), stdout=out, stderr=subprocess.STDOUT)
    procs.append(proc)
    try:
        if not wait_for(log, r"The match is loaded", 300, proc):
            say(f"ours: the match did not load (see {log})")
            return None
        return window([proc.pid], log)
    finally:
        stop(proc)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def bzflag(display, run):
    port = free_port()
    home = os.path.join(work, "home")
    os.makedirs(home, exist_ok=True)
    server_log = os.path.join(work, f"bzfs.{run}.log")
    with open(server_log, "w") as out:
        server = subprocess.Popen(["taskset", "-c", cores, "/usr/games/bzfs", "-i", "127.0.0.1", "-p", str(port),
                                   "-mp", "16", "-a", "0", "0"], stdout=out, stderr=subprocess.STDOUT)
    procs.append(server)
    env = base_env(display)
    env["HOME"] = home
    log = os.path.join(work, f"bzflag.{run}.log")
    try:
        time.sleep(1.0)
        with open(log, "w") as out:
            client = subprocess.Popen(["taskset", "-c", cores, "/usr/games/bzflag", "-nolist", "-nomotd", "-solo",
                                       "9", "-window", "1280x720", f"yardstick@127.0.0.1:{port}"], env=env,
                                      stdout=out, stderr=subprocess.STDOUT)
        procs.append(client)
        try:
            if not wait_for(log, r"swap-probe swap 1 ", 120, client):
                say(f"bzflag: no frame (see {log})")
                return None
            # Joined and the robots in: "i" spawns the player's tank.
            time.sleep(4.0)
            xenv = dict(os.environ, DISPLAY=display)
            ids = subprocess.run(["xdotool", "search", "--pid", str(client.pid)], env=xenv, capture_output=True,
                                 text=True).stdout.split()
            for wid in ids[:1]:
                subprocess.run(["xdotool", "windowfocus", "--sync", wid], env=xenv, capture_output=True)
            subprocess.run(["xdotool", "key", "i"], env=xenv, capture_output=True)
            return window([client.pid, server.pid], log)
        finally:
            stop(client)
    finally:
        stop(server)


def median(values):
    values = sorted(values)
    n = len(values)
    return None if n == 0 else values[n // 2] if n % 2 else 0.5 * (values[n // 2 - 1] + values[n // 2])


xvfb = None
try:
    rfd, wfd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(wfd), "-screen", "0", "1280x720x24", "-nolisten", "tcp"],
                            pass_fds=(wfd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(wfd)
    display = ":" + os.read(rfd, 16).decode().strip()
    os.close(rfd)
    with open("/proc/loadavg") as f:
        load = f.read().split()[:3]
    say(f"Xvfb {display}, cores {cores}, load {' '.join(load)}, logs in {work}")
    binaries = [b for b in args.ours.split(",") if b]
    names = ["ours" if b == "korvane" else b for b in binaries]
    results = {name: [] for name in names + ["bzflag"]}
    runners = [(name, lambda display, run, b=b: ours(display, run, b)) for name, b in zip(names, binaries)]
    for run in range(args.runs):
        for name, fn in runners + [("bzflag", bzflag)]:
            if (name == "bzflag" and args.ours_only) or (name != "bzflag" and args.bzflag_only):
                continue
            r = fn(display, run)
            if r:
                say(f"run {run + 1} {name}: {r[0]:.2f} fps, {r[1]:.2f} cores")
                results[name].append(r)
    with open("/proc/loadavg") as f:
        load_end = f.read().split()[:3]
    print(f"cores {cores} (llvmpipe threads {ncores}), Xvfb 1280x720, {args.runs} runs of {args.seconds:.0f} s "
          f"after {args.warmup:.0f} s; load {' '.join(load)} at the start, {' '.join(load_end)} at the end")
    med, per = {}, {}
    for name, rows in results.items():
        if not rows:
            continue
        med[name] = median([r[0] for r in rows])
        per[name] = median([r[0] / r[1] for r in rows if r[1] > 0])
        print(f"{name:14s} fps {' '.join(f'{r[0]:.2f}' for r in rows)}  median {med[name]:.2f}  cores used "
              f"{median([r[1] for r in rows]):.2f}  frames per core-second {per[name]:.2f}")
    for name in names:
        if name in med and "bzflag" in med and med["bzflag"] > 0 and (per.get("bzflag") or 0) > 0 and per.get(name):
            print(f"{name} over bzflag: {med[name] / med['bzflag']:.2f}x the frame rate, "
                  f"{per[name] / per['bzflag']:.2f}x the frames per core-second (goal >= 1.0x)")
finally:
    for proc in procs:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    if xvfb:
        xvfb.terminate()
        xvfb.wait()
EOF
