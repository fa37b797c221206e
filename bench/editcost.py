#!/usr/bin/env python3
"""What a card edit costs the real program's interface thread at 10,000 tasks.

edits:  a fixed number of card edits (add: a task typed into the card's input
        and Return; complete: a click on the first row's check) made as a user
        makes them, once with the main window never opened and once with it
        opened and then closed (hidden to the tray); the interface thread's CPU
        (utime + stime of the main thread) from before the first edit until it
        is idle again, less what it spends idle over as long, per edit. Every
        edit must have reached data.json, or the run stops without a figure.
typing: tasks typed at ten a second for a minute with the main window opened
        and hidden; then every task must be in data.json, the interface thread
        idle soon after the typing stopped, memory back near its level before
        the burst, and SIGTERM must end the program within a second.

Each figure is printed as "<figure>: <value> <unit> (budget <budget> <unit>)".
Needs a display with a window manager and xdotool (see scripts/common.sh,
start_display desktop). Python's standard library only.
"""

import argparse
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import soak  # noqa: E402  (the throw-away HOME, the program, the seed document)

TICK = os.sysconf("SC_CLK_TCK")
EDIT_BUDGET_MS = 16
IDLE_BUDGET_S = 1.0
MEMORY_BUDGET_PCT = 10
SIGTERM_BUDGET_S = 1.0


def main_thread_cpu(pid):
    """Seconds of CPU the program's main (interface) thread has used."""
    with open(f"/proc/{pid}/task/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK


def group_pids(pgid):
    pids = []
    for name in os.listdir("/proc"):
        if name.isdigit():
            try:
                if os.getpgid(int(name)) == pgid:
                    pids.append(int(name))
            except OSError:
                pass
    return pids


def memory_kb(pid, key):
    """A field of smaps_rollup (Pss, Rss) in kB; 0 for a process gone meanwhile."""
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith(key + ":"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def memory(prog):
    """(main process RSS, Pss summed over the program's processes), in MB."""
    pids = group_pids(prog.proc.pid)
    return (memory_kb(prog.proc.pid, "Rss") / 1024,
            sum(memory_kb(p, "Pss") for p in pids) / 1024)


def wait_idle(pid, quiet=1.0, timeout=60.0):
    """Waits until the main thread gains less than a tick over `quiet` seconds;
    the seconds that took (timeout when it never went idle)."""
    t0 = time.monotonic()
    last, since = main_thread_cpu(pid), time.monotonic()
    while time.monotonic() - t0 < timeout:
        time.sleep(0.1)
        now = main_thread_cpu(pid)
        if now - last > 1.0 / TICK:
            last, since = now, time.monotonic()
        elif time.monotonic() - since >= quiet:
            return since - t0
    return timeout


def idle_rate(pid, seconds=3.0):
    """CPU seconds per second the main thread spends with nothing to do."""
    a = main_thread_cpu(pid)
    time.sleep(seconds)
    return (main_thread_cpu(pid) - a) / seconds


def start(binary, tasks, open_main, keep):
    home = soak.Home(keep)
    with open(home.data, "wb") as f:
        f.write(soak.encode(soak.seed_document(tasks)))
    prog = soak.Program(binary, home)
    if not prog.wait_log("first frame revealed:", 60):
        raise RuntimeError(f"the card did not come up ({home.path})")
    if open_main:
        # A second start asks the first to show its main window; closing it hides it.
        subprocess.run([binary], env=home.env(), stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60)
        if not prog.wait_log('first frame revealed: "main"', 60):
            raise RuntimeError(f"the main window did not come up ({home.path})")
        time.sleep(2)   # the page draws the document
        main = main_window(prog)
        subprocess.run(["wmctrl", "-i", "-c", main])
        if not prog.wait_log("main window hidden to tray", 20):
            raise RuntimeError(f"the main window did not hide ({home.path})")
    if not prog.click_input():
        raise RuntimeError(f"no card window ({home.path})")
    wait_idle(prog.proc.pid, quiet=2.0)
    return prog


def main_window(prog):
    """The program's visible normal window (the main window)."""
    for wid in soak.xdotool("search", "--onlyvisible", "--pid", str(prog.proc.pid)).split():
        kind = subprocess.run(["xprop", "-id", wid, "_NET_WM_WINDOW_TYPE"],
                              capture_output=True, text=True).stdout
        if "NORMAL" in kind:
            return wid
    raise RuntimeError("no main window")


def first_check(prog):
    """Where the first open row's check lies in the expanded card."""
    x, y, w, h = prog.card_window()
    return x + 39, y + 90


def arrived(prog, timeout=10.0):
    """(tasks, done tasks) in data.json once it holds what the program has:
    a figure of edits that never reached the program measures nothing."""
    deadline = time.monotonic() + timeout
    last = None
    while True:
        doc = soak.strict_object(soak.read_regular(prog.home.data) or b"") or {}
        rows = [t for lst in doc.get("lists", {}).values() for t in lst.get("tasks", [])]
        now = (len(rows), sum(1 for t in rows if t.get("done")))
        # The store writes at most a second after an edit: two equal reads
        # that far apart hold everything.
        if now == last or time.monotonic() > deadline:
            return now
        last = now
        time.sleep(soak.LONGEST_WAIT_MS / 1000 + 0.5)


def cost_per_edit(prog, edits, make_edit, spacing):
    """Interface-thread CPU per edit, in ms, less the idle rate over as long."""
    pid = prog.proc.pid
    rate = idle_rate(pid)
    t0, c0 = time.monotonic(), main_thread_cpu(pid)
    for i in range(edits):
        make_edit(i)
        time.sleep(spacing)
    wait_idle(pid)
    took = time.monotonic() - t0
    spent = main_thread_cpu(pid) - c0 - rate * took
    return max(spent, 0.0) * 1000 / edits


def run_edits(args, binary, label):
    results = {}
    for opened in (False, True):
        where = "main window opened and hidden" if opened else "main window never opened"
        prog = start(binary, args.tasks, opened, args.keep)
        try:
            def add(i):
                soak.Program.type_task(f"edit cost {i + 1}")

            def complete(i):
                cx, cy = first_check(prog)
                soak.xdotool("mousemove", str(cx), str(cy), "click", "1")

            before = arrived(prog)
            results[("add", opened)] = cost_per_edit(prog, args.edits, add, args.spacing)
            results[("complete", opened)] = cost_per_edit(prog, args.edits, complete, args.spacing)
            added, completed = (a - b for a, b in zip(arrived(prog), before))
            print(f"{label} card edits that reached data.json ({where}): {added} of {args.edits} "
                  f"added, {completed} of {args.edits} completed")
            if (added, completed) != (args.edits, args.edits):
                raise RuntimeError(f"the program did not receive every edit ({prog.home.path})")
        finally:
            prog.sigterm()
            prog.home.remove()
        for kind in ("add", "complete"):
            print(f"{label} card edit ({kind}, {where}): {results[(kind, opened)]:.1f} ms "
                  f"(budget {EDIT_BUDGET_MS} ms)")
    return results


def run_typing(args, binary, label):
    prog = start(binary, args.tasks, True, args.keep)
    pid = prog.proc.pid
    typed = []
    try:
        rss0, pss0 = memory(prog)
        next_at = time.monotonic()
        end = next_at + args.seconds
        while next_at < end:
            time.sleep(max(0.0, next_at - time.monotonic()))
            text = f"typing soak {len(typed) + 1}"
            prog.type_task(text)
            typed.append(text)
            next_at += 1 / args.rate
        behind = time.monotonic() - end
        busy = wait_idle(pid, timeout=120)
        time.sleep(2)   # the last write lands
        wait_idle(pid, quiet=2.0, timeout=60)
        time.sleep(max(0.0, args.settle))
        rss1, pss1 = memory(prog)
        doc = soak.strict_object(soak.read_regular(prog.home.data) or b"") or {}
        texts = set(soak.task_texts(doc))
        missing = [t for t in typed if t not in texts]
        t0 = time.monotonic()
        code = prog.sigterm(timeout=60)
        took = time.monotonic() - t0
    finally:
        if prog.proc.poll() is None:
            prog.sigkill()
        prog.home.remove()
    print(f"{label} typing soak: {len(typed)} tasks typed in {args.seconds:g} s, "
          f"typing fell behind by {behind:.1f} s")
    print(f"{label} typing soak tasks missing from data.json: {len(missing)} tasks (budget 0 tasks)")
    print(f"{label} typing soak interface thread busy after the typing stopped: {busy:.1f} s "
          f"(budget {IDLE_BUDGET_S:g} s)")
    print(f"{label} typing soak main process RSS after/before: {rss1:.0f}/{rss0:.0f} MB, "
          f"{(rss1 / rss0 - 1) * 100:+.1f} % (budget {MEMORY_BUDGET_PCT:+d} %)")
    print(f"{label} typing soak Pss of all processes after/before: {pss1:.0f}/{pss0:.0f} MB, "
          f"{(pss1 / pss0 - 1) * 100:+.1f} % (budget {MEMORY_BUDGET_PCT:+d} %)")
    print(f"{label} typing soak SIGTERM to exit: {took:.2f} s (budget {SIGTERM_BUDGET_S:g} s)"
          + ("" if code == 0 else f", exit code {code}"))


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("what", nargs="*", help="edits, typing (both when none is named)")
    p.add_argument("--program", required=True, help="the program's binary (build/todo)")
    p.add_argument("--before", help="the same figures first for this binary (the old program)")
    p.add_argument("--tasks", type=int, default=10000, help="tasks of the seed document (10000)")
    p.add_argument("--edits", type=int, default=20, help="edits of each kind measured (20)")
    p.add_argument("--spacing", type=float, default=0.5, help="seconds between edits (0.5)")
    p.add_argument("--rate", type=float, default=10, help="tasks a second in the soak (10)")
    p.add_argument("--seconds", type=float, default=60, help="length of the typing soak (60)")
    p.add_argument("--settle", type=float, default=5,
                   help="seconds after going idle before memory is read again (5)")
    p.add_argument("--keep", action="store_true", help="keep every temporary HOME")
    args = p.parse_args()
    if not os.environ.get("DISPLAY") or not all(map(soak.shutil.which, ("xdotool", "wmctrl"))):
        sys.exit("needs a display with a window manager, xdotool and wmctrl")
    what = args.what or ["edits", "typing"]
    if set(what) - {"edits", "typing"}:
        p.error("what is edits or typing")
    programs = ([("before", args.before)] if args.before else []) + [("after", args.program)]
    for label, binary in programs:
        if "edits" in what:
            run_edits(args, binary, label)
        if "typing" in what:
            run_typing(args, binary, label)


if __name__ == "__main__":
    main()
