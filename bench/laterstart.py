#!/usr/bin/env python3
"""A later start of the real program against a bare Qt Quick view, on the
virtual desktop (run it with ./scripts/bench.sh; it needs DISPLAY).

Each round starts, one after the other and in turn first:
  - the bare view with a comparable card (firstframe bare-card), which stays
    open; its memory after the idle time;
  - the bare view's start to its first frame (firstframe bare);
  - each program named (--program, and --before for an older build): a later
    start (a document from earlier days, the welcome done, the main window
    never asked for); its memory after the idle time; then the first opening
    of its main window, asked for by a second start of the program as a user
    starts it, from that start to the log's "first frame revealed" of the main
    window, while a task typed into the card meanwhile must reach data.json.

With --letgo each round measures instead, after the bare view with a card,
each program's main page let go: a later start with the page's idle time
shortened, its main window opened by a second start and closed (hidden to the
tray) as its close button does, then, once the log says "main page let go"
and the memory it freed has been handed back, the memory of its processes;
then how long a second start takes to bring the main window back.

Memory is the sum of Pss (/proc/<pid>/smaps_rollup) over the process and
every process it started (the web engine's). Medians of the rounds; the load
of the machine is printed with them.

Python's standard library only; xdotool types as a user does.
"""

import argparse
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import editcost  # noqa: E402  (the main window)
import soak  # noqa: E402  (the throw-away HOME, the program)

MEMORY_BUDGET = 1.3  # times the bare view's
LETGO_BUDGET = 1.5  # times the bare view's, after the main page is let go
LET_GO = "main page let go"
OPENING_BUDGET = 2.0  # times the bare view's start to first frame
REVEALED_MAIN = 'first frame revealed: "main"'
ACTIVATION = "activation requested by second instance"


def earlier_days_document():
    """Two lists; the active one holds a normal day's tasks made on earlier days,
    some done, and the card placed where a user left it."""
    now = int(time.time() * 1000)
    day = 86400000
    tasks = []
    for i in range(12):
        created = now - (1 + i % 4) * day - i * 60000
        done = i % 3 == 2
        tasks.append({"id": f"t{i + 1}", "text": f"Task number {i + 1} from an earlier day",
                      "done": done, "prio": i == 0, "createdAt": created,
                      "completedAt": created + 3600000 if done else None})
    lists = {"work": {"key": "work", "name": "Work", "color": "#FF7156", "lastUsed": 2,
                      "tasks": tasks},
             "home": {"key": "home", "name": "Home", "color": "#4A90E2", "lastUsed": 1,
                      "tasks": []}}
    return {"lists": lists, "listOrder": ["work", "home"], "defaultList": "work",
            "mainList": "work", "useTick": 40, "welcomeDone": True,
            "win": {"id": "w1", "listKey": "work", "mode": "expanded"},
            "_native": {"overlay": {"x": 200, "y": 120}}}


# ---------------------------------------------------------------- processes

def descendants(pid):
    """pid and every process below it."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                ppid = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue
        children.setdefault(ppid, []).append(int(entry))
    found, todo = [], [pid]
    while todo:
        p = todo.pop()
        found.append(p)
        todo.extend(children.get(p, []))
    return found


def pss_mb(pid):
    """Total Pss of pid and its descendants in MB, and how many processes."""
    total_kb, count = 0, 0
    for p in descendants(pid):
        try:
            with open(f"/proc/{p}/smaps_rollup") as f:
                for line in f:
                    if line.startswith("Pss:"):
                        total_kb += int(line.split()[1])
                        count += 1
                        break
        except OSError:
            pass
    return total_kb / 1024, count


def end_group(proc):
    """Ends the process and whatever it started (its own process group)."""
    try:
        os.killpg(proc.pid, signal.SIGTERM)
        proc.wait(timeout=20)
    except (ProcessLookupError, subprocess.TimeoutExpired):
        pass
    try:
        os.killpg(proc.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    proc.wait()


def wait_until(condition, timeout, step=0.02):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(step)
    return False


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True).stdout


def card_window(pid):
    """Geometry (x, y, w, h) of the card: the program's visible utility window."""
    for wid in xdotool("search", "--onlyvisible", "--pid", str(pid)).split():
        kind = subprocess.run(["xprop", "-id", wid, "_NET_WM_WINDOW_TYPE"],
                              capture_output=True, text=True).stdout
        if "UTILITY" in kind:
            g = dict(line.split("=", 1) for line in
                     xdotool("getwindowgeometry", "--shell", wid).split() if "=" in line)
            return int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"])
    return None


def stored_texts(path):
    try:
        with open(path, encoding="utf-8") as f:
            doc = json.load(f)
    except (OSError, ValueError):
        return []
    return [t.get("text") for lst in doc.get("lists", {}).values() for t in lst.get("tasks", [])]


# ---------------------------------------------------------------- the rounds

def bare_idle(firstframe, idle, cache):
    # In a folder of its own: the view's scene file, made in the working
    # folder, outlives the signal that ends it.
    folder = tempfile.mkdtemp(prefix="todo-laterstart-bare-")
    proc = subprocess.Popen([firstframe, "bare-card"], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, start_new_session=True, cwd=folder,
                            env=dict(os.environ, XDG_CACHE_HOME=cache))
    try:
        proc.stdout.readline()  # its first frame
        time.sleep(idle)
        return pss_mb(proc.pid)[0]
    finally:
        end_group(proc)
        shutil.rmtree(folder, ignore_errors=True)


def bare_first_frame(firstframe, cache):
    out = subprocess.run([firstframe, "bare"], capture_output=True, text=True,
                         env=dict(os.environ, XDG_CACHE_HOME=cache), timeout=60).stdout
    return float(out.split()[-1])


def later_start(binary, idle, cache, round_no):
    """Memory idle after a later start, then the first opening of the main window
    by a second start with a task typed into the card meanwhile. Returns
    (MB, processes, opening ms and the part from the running program's receipt
    of the request, both None when it never opened, whether the typed task was kept)."""
    home = soak.Home(cache=cache, prefix="todo-laterstart-")
    with open(home.data, "w", encoding="utf-8") as f:
        json.dump(earlier_days_document(), f)
    started = time.monotonic()
    proc = subprocess.Popen([binary], env=home.env(), stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        if not wait_until(lambda: home.logged_at('first frame revealed: "overlay"'), 30):
            raise RuntimeError(f"{binary}: the card was not revealed")
        time.sleep(max(0.0, idle - (time.monotonic() - started)))
        mb, count = pss_mb(proc.pid)

        card = card_window(proc.pid)
        if card is None:
            raise RuntimeError(f"{binary}: no card window")
        x, y, w, h = card
        xdotool("mousemove", str(x + w // 2), str(y + h - 32), "click", "1")
        time.sleep(0.3)
        typed = f"Typed while it opens {round_no}"
        asked = time.time()
        second = subprocess.Popen([binary], env=home.env(), stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        xdotool("key", "--delay", "5", *["space" if c == " " else c for c in typed], "Return")
        opening = received = None
        if wait_until(lambda: home.logged_at(REVEALED_MAIN), 30):
            revealed = home.logged_at(REVEALED_MAIN)
            opening = (revealed - asked) * 1000
            received = (revealed - home.logged_at(ACTIVATION)) * 1000
        second.wait(timeout=30)
        kept = wait_until(lambda: typed in stored_texts(home.data), 5, step=0.1)
        return mb, count, (opening, received), kept
    finally:
        end_group(proc)
        home.remove()


def reveal_times(home):
    """When the main window's first frames were revealed, in order."""
    return [t for t in (soak.log_time(line) for line in home.log_lines() if REVEALED_MAIN in line)
            if t is not None]


def open_main(binary, home, timeout=60):
    """A second start brings the main window up; ms from that start to its
    first frame revealed."""
    shown = len(reveal_times(home))
    asked = time.time()
    subprocess.run([binary], env=home.env(), stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=timeout)
    if not wait_until(lambda: len(reveal_times(home)) > shown, timeout):
        raise RuntimeError(f"{binary}: the main window did not come up ({home.path})")
    return (reveal_times(home)[shown] - asked) * 1000


def let_go(binary, cache, discard_ms, settle):
    """The main page let go after the window was opened and closed: (MB,
    processes) `settle` seconds after the log's let-go, and the ms a second
    start then takes to bring the main window back."""
    home = soak.Home(cache=cache, prefix="todo-letgo-")
    with open(home.data, "w", encoding="utf-8") as f:
        json.dump(earlier_days_document(), f)
    prog = soak.Program(binary, home, env=dict(home.env(), TESSARY_PAGE_DISCARD_MS=str(discard_ms)))
    try:
        if not prog.wait_log('first frame revealed: "overlay"', 30):
            raise RuntimeError(f"{binary}: the card was not revealed ({home.path})")
        open_main(binary, home)
        time.sleep(2)   # the page draws the document
        subprocess.run(["wmctrl", "-i", "-c", editcost.main_window(prog)])
        if not prog.wait_log(LET_GO, 20 + discard_ms / 1000):
            raise RuntimeError(f"{binary}: the main page was not let go ({home.path})")
        time.sleep(settle)
        mb, count = pss_mb(prog.proc.pid)
        reopening = open_main(binary, home)
        return mb, count, reopening
    finally:
        prog.end_group()
        prog.proc.wait()
        home.remove()


def measure_let_go(args, builds):
    """Rounds of the bare view with a card and each build's let-go page, each in
    turn first; prints the figures."""
    bare, memory, counts, reopenings, loads = [], {}, {}, {}, [load()]
    for _, name, binary in interleaved(args.rounds, builds, loads):
        if binary is None:
            bare.append(bare_idle(args.firstframe, args.idle, args.cache))
            continue
        mb, count, reopening = let_go(binary, args.cache, args.discard_ms, args.settle)
        memory.setdefault(name, []).append(mb)
        counts.setdefault(name, []).append(count)
        reopenings.setdefault(name, []).append(reopening)
    bare_mb = statistics.median(bare)
    print(f"idle memory of the bare view ({args.idle:g} s): {bare_mb:.1f} MB")
    for name, _ in builds:
        label = "" if name == "after" else f" [{name}]"
        mb = statistics.median(memory[name])
        print(f"memory after the page is let go{label}: {mb:.1f} MB "
              f"(budget {LETGO_BUDGET:g}x bare, {mb / bare_mb:.2f}x bare)")
        print(f"processes after the page is let go{label}: {statistics.median(counts[name]):g}")
        print(f"main window brought back after the let-go{label}: "
              f"{statistics.median(reopenings[name]):.0f} ms (reference)")
    print(f"machine: {loads[0]} before, {loads[-1]} after; {args.rounds} rounds, "
          f"measured {args.settle:g} s after the let-go")


def interleaved(rounds, builds, loads):
    """(round, name, binary) of every step: in each round the bare view (binary
    None) and each build, each in turn first; the machine's load is added to
    loads and told after each round."""
    steps = [("bare", None)] + builds
    for r in range(1, rounds + 1):
        for name, binary in steps[r % len(steps):] + steps[:r % len(steps)]:
            yield r, name, binary
        loads.append(load())
        print(f"round {r}: {loads[-1]}", file=sys.stderr, flush=True)


def load():
    with open("/proc/loadavg") as f:
        one, five, fifteen = f.read().split()[:3]
    return f"load {one} {five} {fifteen} on {os.cpu_count()} CPUs"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--program", required=True, help="the program's build")
    parser.add_argument("--before", help="an older build, measured the same way")
    parser.add_argument("--firstframe", required=True, help="bench/firstframe")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--idle", type=float, default=30, help="seconds after the start")
    parser.add_argument("--cache", default=tempfile.mkdtemp(prefix="todo-laterstart-cache-"),
                        help="XDG_CACHE_HOME every start shares")
    parser.add_argument("--letgo", action="store_true",
                        help="measure the memory after the main page is let go instead")
    parser.add_argument("--discard-ms", type=int, default=15000,
                        help="the main page's idle time (TESSARY_PAGE_DISCARD_MS) with --letgo")
    parser.add_argument("--settle", type=float, default=30,
                        help="seconds after the let-go to measure, with --letgo (past the "
                             "handing back of what it freed, 5 s)")
    args = parser.parse_args()

    builds = [("after", args.program)] + ([("before", args.before)] if args.before else [])
    # The caches a first start leaves: every measured start is a later one.
    for _, binary in builds:
        later_start(binary, 0, args.cache, 0)
    bare_first_frame(args.firstframe, args.cache)
    if args.letgo:
        measure_let_go(args, builds)
        return 0

    memory = {"bare": []}
    frames, openings, counts, lost = [], {}, {}, {}
    loads = [load()]
    for r, name, binary in interleaved(args.rounds, builds, loads):
        if binary is None:
            memory["bare"].append(bare_idle(args.firstframe, args.idle, args.cache))
            frames.append(bare_first_frame(args.firstframe, args.cache))
            continue
        mb, count, opening, kept = later_start(binary, args.idle, args.cache, r)
        memory.setdefault(name, []).append(mb)
        counts.setdefault(name, []).append(count)
        if opening[0] is not None:
            openings.setdefault(name, []).append(opening)
        if not kept:
            lost[name] = lost.get(name, 0) + 1

    idle = f"{args.idle:g} s"
    bare_mb = statistics.median(memory["bare"])
    bare_ms = statistics.median(frames)
    print(f"idle memory of the bare view ({idle}): {bare_mb:.1f} MB")
    print(f"bare view start to first frame: {bare_ms:.0f} ms")
    for name, _ in builds:
        label = "" if name == "after" else f" [{name}]"
        mb = statistics.median(memory[name])
        print(f"idle memory (later start, {idle}){label}: {mb:.1f} MB "
              f"(budget {MEMORY_BUDGET * bare_mb:.1f} MB, {mb / bare_mb:.2f}x bare)")
        print(f"idle processes (later start){label}: {statistics.median(counts[name]):g}")
        for part, what in ((0, ""), (1, ", from the running program's receipt")):
            ms = (statistics.median(o[part] for o in openings[name]) if openings.get(name)
                  else float("nan"))
            print(f"first main-window opening{what}{label}: {ms:.0f} ms "
                  f"(budget {OPENING_BUDGET * bare_ms:.0f} ms, {ms / bare_ms:.2f}x bare)")
        print(f"task typed into the card while it opened{label}: kept in "
              f"{args.rounds - lost.get(name, 0)} of {args.rounds} rounds")
    print(f"machine: {loads[0]} before, {loads[-1]} after; {args.rounds} rounds")
    return 1 if lost.get("after") else 0   # the program under test lost a typed task


if __name__ == "__main__":
    sys.exit(main())
