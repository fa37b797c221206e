#!/usr/bin/env python3
"""Soak of the real program on the virtual desktop (run it with ./scripts/bench.sh soak).

kill:      rounds of one fresh start with a seed document, tasks typed into the
           card's input at about ten a second, SIGKILL at a random moment (in
           some rounds the moment a write replaces data.json after it); then
           data.json must be a JSON object holding the seed and every edit older
           than the store's longest wait plus one write. Exits 1 otherwise.
malformed: one start on each of a few hundred damaged data.json files, one edit
           typed, SIGTERM; the program must neither crash nor hang, leave a valid
           document, keep an unreadable original aside and lose no task it read.

Python's standard library only; xdotool types as a user does.
"""

import argparse
import datetime
import json
import os
import random
import re
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import threading
import time

BRAND = "plintock"  # the international brand, chosen by TESSARY_LANG=en
# The store writes at most this long after the first unsaved edit, however
# fast the edits come (each one restarts a 300 ms pause, up to this).
LONGEST_WAIT_MS = 1000
TEMP_FILE = re.compile(r"^\.data\.json\..{6}$")


# ---------------------------------------------------------------- the program

class Home:
    """A throw-away HOME with its own XDG folders and the program's data folder;
    cache names a cache folder to share instead (as the one an earlier start left)."""

    def __init__(self, keep=False, cache=None, prefix="todo-soak-"):
        self.path = tempfile.mkdtemp(prefix=prefix)
        self.keep = keep
        self.cache = cache or os.path.join(self.path, ".cache")
        for sub in ("Documents", ".config", ".local/share", ".cache", ".local/state", "tmp"):
            os.makedirs(os.path.join(self.path, sub))
        os.makedirs(self.runtime, mode=0o700)
        os.makedirs(self.data_dir)

    runtime = property(lambda self: os.path.join(self.path, "runtime"))
    data_dir = property(lambda self: os.path.join(self.path, "Documents", BRAND, "todo"))
    data = property(lambda self: os.path.join(self.data_dir, "data.json"))
    log = property(lambda self: os.path.join(self.data_dir, "log", "todo.log"))

    def env(self):
        env = dict(os.environ)
        p = self.path
        env.update(HOME=p, XDG_CONFIG_HOME=p + "/.config", XDG_DATA_HOME=p + "/.local/share",
                   XDG_CACHE_HOME=self.cache, XDG_STATE_HOME=p + "/.local/state",
                   XDG_RUNTIME_DIR=self.runtime, TMPDIR=p + "/tmp", TESSARY_LANG="en")
        return env

    def log_lines(self):
        try:
            with open(self.log, encoding="utf-8", errors="replace") as f:
                return f.read().splitlines()
        except OSError:
            return []

    def logged_at(self, fragment):
        """The time (seconds since the epoch) of the first log line holding fragment."""
        for line in self.log_lines():
            if fragment in line:
                stamp = datetime.datetime.strptime(line[1:24], "%Y-%m-%d %H:%M:%S.%f")
                return stamp.timestamp()
        return None

    def remove(self):
        if not self.keep:
            shutil.rmtree(self.path, ignore_errors=True)


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True).stdout


class Program:
    """One start of the real program in its own process group."""

    def __init__(self, binary, home, env=None):
        self.home = home
        self.stderr = open(os.path.join(home.path, "stderr.txt"), "wb")
        self.proc = subprocess.Popen([binary], env=env or home.env(), stdout=subprocess.DEVNULL,
                                     stderr=self.stderr, start_new_session=True)

    def wait_log(self, fragment, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if any(fragment in line for line in self.home.log_lines()):
                return True
            if self.proc.poll() is not None:
                return False
            time.sleep(0.05)
        return False

    def card_window(self):
        """Geometry (x, y, w, h) of the card: the program's utility window."""
        for wid in xdotool("search", "--onlyvisible", "--pid", str(self.proc.pid)).split():
            kind = subprocess.run(["xprop", "-id", wid, "_NET_WM_WINDOW_TYPE"],
                                  capture_output=True, text=True).stdout
            if "UTILITY" not in kind:
                continue
            g = dict(line.split("=", 1) for line in
                     xdotool("getwindowgeometry", "--shell", wid).split() if "=" in line)
            return int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"])
        return None

    def click_input(self):
        """Clicks into the expanded card's input: centred, 22 px above the card's
        bottom edge, which lies 10 px inside the window (the shadow margin)."""
        card = self.card_window()
        if card is None:
            return False
        x, y, w, h = card
        xdotool("mousemove", str(x + w // 2), str(y + h - 32), "click", "1")
        time.sleep(0.2)
        return True

    @staticmethod
    def type_task(text):
        """Types text (letters, digits, spaces) and Return, in one xdotool call."""
        xdotool("key", "--delay", "1", *["space" if c == " " else c for c in text], "Return")

    def end_group(self):
        """Whatever the program started (the web engine's processes) goes with it."""
        try:
            os.killpg(self.proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.stderr.close()

    def sigkill(self):
        self.proc.send_signal(signal.SIGKILL)
        self.proc.wait()
        self.end_group()

    def sigterm(self, timeout=20):
        """Ends the program as a session end does; the exit code, or None if it hung."""
        if self.proc.poll() is not None:
            self.end_group()
            return self.proc.returncode
        self.proc.send_signal(signal.SIGTERM)
        try:
            code = self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            code = None
            self.proc.kill()
            self.proc.wait()
        self.end_group()
        return code


# ---------------------------------------------------------------- documents

def now_ms():
    return int(time.time() * 1000)


def task(i, text=None, **fields):
    t = {"id": f"t{i}", "text": text or f"seed task {i}", "done": False, "prio": False,
         "prioAt": None, "createdAt": now_ms() - i * 3_600_000, "planOn": None,
         "completedAt": None, "archivedAt": None, "deferredOn": None, "carriedOn": None,
         "remindAt": None, "remindedAt": None, "anchor": ""}
    t.update(fields)
    return t


def seed_document(task_count):
    """Three lists sharing task_count tasks, a few done, some with steps."""
    keys = ["work", "l1", "l2"]
    lists = {k: {"key": k, "name": n, "color": "#FF7156", "lastUsed": 3 - i, "tasks": []}
             for i, (k, n) in enumerate(zip(keys, ["Work", "Home", "Errands"]))}
    steps = {}
    for i in range(1, task_count + 1):
        done = i % 4 == 0
        lists[keys[i % 3]]["tasks"].append(
            task(i, done=done, completedAt=now_ms() - i * 1000 if done else None))
        if i % 7 == 0:
            steps[f"t{i}"] = [{"id": f"s{i}", "text": "first step", "done": False,
                               "createdAt": now_ms()}]
    return {"lists": lists, "listOrder": keys, "useTick": 4, "defaultList": "work",
            "mainList": "work", "steps": steps,
            "win": {"id": "w1", "listKey": "work", "mode": "expanded", "dock": "top",
                    "capsule": True, "opacity": 96, "fontSize": "std"}}


def encode(doc):
    return json.dumps(doc, ensure_ascii=False, separators=(",", ":")).encode()


def no_constant(name):
    raise ValueError(name)


def strict_object(data):
    """The document as a JSON object, or None: valid UTF-8, no NaN, an object."""
    try:
        doc = json.loads(data.decode("utf-8"), parse_constant=no_constant)
    except (ValueError, RecursionError):
        return None
    return doc if isinstance(doc, dict) else None


def lenient_object(data):
    """What a tolerant reader makes of the bytes (undecodable bytes replaced, a
    byte order mark skipped, control characters taken): the tasks there are to lose."""
    try:
        doc = json.loads(data.decode("utf-8", errors="replace").lstrip("\ufeff"),
                         strict=False, parse_constant=no_constant)
    except (ValueError, RecursionError):
        return None
    return doc if isinstance(doc, dict) else None


def task_texts(doc):
    """Texts of every task-like object under lists.*.tasks (array or object map)."""
    texts = []
    lists = doc.get("lists") if isinstance(doc, dict) else None
    for lst in (lists.values() if isinstance(lists, dict) else []):
        tasks = lst.get("tasks") if isinstance(lst, dict) else None
        items = tasks.values() if isinstance(tasks, dict) else tasks if isinstance(tasks, list) else []
        texts += [t["text"] for t in items
                  if isinstance(t, dict) and isinstance(t.get("text"), str) and t["text"].strip()]
    return texts


def data_files(folder):
    """data.json's neighbours by kind: temporary files, kept copies, session files."""
    names = sorted(os.listdir(folder))
    return ([n for n in names if TEMP_FILE.match(n)],
            [os.path.join(folder, n) for n in names if n.startswith("data.json.unreadable-")],
            [os.path.join(folder, n) for n in names if n.startswith("data.json.session-")])


def read_regular(path):
    """The bytes of a regular file of at most 64 MB, also through a link; else None."""
    try:
        info = os.stat(path)
        if stat.S_ISREG(info.st_mode) and info.st_size <= 64 << 20:
            with open(path, "rb") as f:
                return f.read()
    except OSError:
        pass
    return None


def log_time(line):
    """A log line's local time stamp as seconds since the epoch."""
    m = re.match(r"\[(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3})\]", line)
    return datetime.datetime.strptime(m.group(1), "%Y-%m-%d %H:%M:%S.%f").timestamp() if m else None


# ---------------------------------------------------------------- SIGKILL soak

def kill_when_writing(prog, folder, result, stop):
    """SIGKILLs the program the moment a write's temporary file shows beside
    data.json: the kill then lands while the file is being replaced."""
    while not stop.is_set():
        if any(TEMP_FILE.match(n) for n in os.listdir(folder)):
            result["killed_at"] = time.monotonic()
            prog.proc.send_signal(signal.SIGKILL)
            return
        time.sleep(0.0005)


def kill_round(args, r, rng):
    home = Home(args.keep)
    seed = seed_document(args.seed_tasks)
    seed_texts = task_texts(seed)
    with open(home.data, "wb") as f:
        f.write(encode(seed))
    result = {"round": r, "typed": [], "started": False, "at_write": rng.random() < args.at_write}
    prog = Program(args.program, home)
    stop = threading.Event()
    watch = threading.Thread(target=kill_when_writing, args=(prog, home.data_dir, result, stop))
    try:
        if not prog.wait_log("first frame revealed:", 30) or not prog.click_input():
            return result, home
        result["started"] = True
        next_at = time.monotonic()
        kill_at = next_at + rng.uniform(0.3, args.span)
        # A round killed at a write goes on typing from its moment until the
        # next write is under way (at most 3 s more).
        last_at = kill_at + 3 if result["at_write"] else kill_at
        armed = False
        while prog.proc.poll() is None:
            time.sleep(max(0.0, min(next_at, last_at if armed else kill_at) - time.monotonic()))
            now = time.monotonic()
            if not armed and now >= kill_at and result["at_write"]:
                armed = True
                watch.start()
            if now >= last_at:
                break
            if now < next_at:
                continue
            text = f"soak{r} edit{len(result['typed']) + 1}"
            prog.type_task(text)
            result["typed"].append((text, time.monotonic(), time.time()))
            next_at += 1 / args.rate
            if rng.random() < args.pause_chance:
                next_at += rng.uniform(0.3, 1.0)
        result.setdefault("killed_at", time.monotonic())
    finally:
        stop.set()
        if watch.is_alive():
            watch.join()
        prog.sigkill()
    temps, _, _ = data_files(home.data_dir)
    result["temps"] = len(temps)
    data = read_regular(home.data)
    doc = strict_object(data) if data is not None else None
    result["valid"] = doc is not None
    texts = set(task_texts(doc)) if doc else set()
    result["seed_lost"] = len([t for t in seed_texts if t not in texts])
    typed = {t for t, _, _ in result["typed"]}
    result["unknown"] = len([t for t in texts if t.startswith(f"soak{r} ") and t not in typed])
    result["saved"] = [t in texts for t, _, _ in result["typed"]]
    saves = [log_time(l) for l in home.log_lines() if "state store: saved" in l]
    result["latencies"] = save_latencies(result["typed"], saves)
    return result, home


def save_latencies(typed, saves):
    """For each write that followed an edit by less than a second: the time from
    the last edit before it (what the debounce and one write take)."""
    out = []
    for s in saves:
        before = [wall for _, _, wall in typed if wall <= s]
        if before and s - before[-1] < 1.0:
            out.append((s - before[-1]) * 1000)
    return out


def run_kill(args):
    rng = random.Random(args.random_seed)
    window = (LONGEST_WAIT_MS + args.write_ms) / 1000
    t0 = time.monotonic()
    rounds, invalid, temps, temp_rounds, seed_lost, unknown, not_started = 0, 0, 0, 0, 0, 0, 0
    typed = old_lost = new_lost = holes = aimed = 0
    ages, latencies = [], []
    for r in range(1, args.rounds + 1):
        res, home = kill_round(args, r, rng)
        rounds += 1
        if not res["started"]:
            not_started += 1
            print(f"  round {r}: the card did not come up ({home.path})")
            home.keep = True
            continue
        typed += len(res["typed"])
        aimed += res["at_write"]
        latencies += res["latencies"]
        temps += res["temps"]
        temp_rounds += 1 if res["temps"] else 0
        seed_lost += res["seed_lost"]
        unknown += res["unknown"]
        last_saved = max((i for i, s in enumerate(res["saved"]) if s), default=-1)
        round_old_lost = 0
        for i, ((text, mono, _), saved) in enumerate(zip(res["typed"], res["saved"])):
            if saved:
                continue
            if i < last_saved:
                holes += 1   # a later edit is there: this one never reached the program
                continue
            age = res["killed_at"] - mono
            ages.append(age)
            if age > window:
                round_old_lost += 1
            else:
                new_lost += 1
        old_lost += round_old_lost
        if round_old_lost:
            home.keep = True
            print(f"  round {r}: {round_old_lost} edits older than {window * 1000:.0f} ms lost "
                  f"({home.path})")
        if not res["valid"]:
            invalid += 1
            home.keep = True
            print(f"  round {r}: data.json is not a JSON object ({home.path})")
        home.remove()
        if args.verbose:
            print(f"  round {r}: typed {len(res['typed'])} saved {sum(res['saved'])} "
                  f"temp files {res['temps']}{' (killed at a write)' if res['at_write'] else ''}")
    took = time.monotonic() - t0
    w = int(window * 1000)
    print(f"kill soak: {rounds} rounds in {took:.0f} s ({took / max(rounds, 1):.1f} s a round), "
          f"{args.rate:g} edits a second typed into the card, SIGKILL 0.3-{args.span:g} s after "
          f"the first")
    print(f"kill soak: invalid data.json {invalid}, card not up {not_started}, "
          f"seed tasks lost {seed_lost}")
    print(f"kill soak: edits typed {typed}, lost older than {w} ms (longest wait "
          f"{LONGEST_WAIT_MS} ms + one write) {old_lost}, lost within {w} ms {new_lost}")
    if ages:
        buckets = [(0, 0.5), (0.5, 1), (1, 2), (2, 4), (4, 1e9)]
        hist = ", ".join(f"{lo:g}-{hi:g} s: {sum(lo <= a < hi for a in ages)}"
                         if hi < 1e9 else f"over {lo:g} s: {sum(a >= lo for a in ages)}"
                         for lo, hi in buckets)
        print(f"kill soak: lost edits by age at the kill: {hist}; oldest {max(ages):.2f} s")
    print(f"kill soak: leftover temporary files (.data.json.XXXXXX) {temps} in {temp_rounds} rounds "
          f"(killed while data.json was being replaced), {aimed} rounds killed when a write began")
    print(f"kill soak: typing road: edits missing before a saved one {holes}, "
          f"texts never typed {unknown}")
    if latencies:
        latencies.sort()
        print(f"kill soak: last edit to its write (log, {len(latencies)} writes): median "
              f"{latencies[len(latencies) // 2]:.0f} ms, max {latencies[-1]:.0f} ms")
    faults = [f"{n} {what}" for n, what in [
        (invalid, "invalid data.json"), (not_started, "rounds without the card"),
        (seed_lost, "seed tasks lost"), (old_lost, f"edits older than {w} ms lost")] if n]
    if aimed and not temp_rounds:
        faults.append("no round was killed while data.json was being replaced")
    print("kill soak: " + ("FAILED: " + ", ".join(faults) if faults else "passed"))
    return not faults


# ---------------------------------------------------------------- malformed documents

def base_document():
    return {"lists": {"work": {"key": "work", "name": "Work", "color": "#FF7156", "lastUsed": 2,
                               "tasks": [task(1, "alpha task"), task(2, "beta task", done=True,
                                                                     completedAt=now_ms())]},
                      "l1": {"key": "l1", "name": "Home", "color": "#3FA36B", "lastUsed": 1,
                             "tasks": [task(3, "gamma task"), task(4, "delta task")]}},
            "listOrder": ["work", "l1"], "useTick": 3, "defaultList": "work", "mainList": "work",
            "doneOpen": {"work": False}, "carryEnabled": False, "page": 1, "reportCat": "all",
            "reports": [], "pos": {},
            "steps": {"t1": [{"id": "s1", "text": "first step", "done": False,
                              "createdAt": now_ms()}]},
            "win": {"id": "w1", "listKey": "work", "mode": "expanded", "dock": "top",
                    "capsule": True, "opacity": 96, "fontSize": "std"},
            "_native": {"overlay": {"mode": "expanded", "dockMode": "top"}}}


# Each path of the base document gets a value of every other JSON type, and goes missing.
TYPED_PATHS = {
    "top level": ["lists", "listOrder", "useTick", "defaultList", "mainList", "doneOpen",
                  "carryEnabled", "page", "reportCat", "reports", "pos", "steps"],
    "list": ["lists.work", "lists.work.tasks", "lists.work.key", "lists.work.name",
             "lists.work.color", "lists.work.lastUsed"],
    "task": ["lists.work.tasks.0"] + [f"lists.work.tasks.0.{k}" for k in
             ("id", "text", "done", "prio", "prioAt", "createdAt", "planOn", "completedAt",
              "deferredOn", "carriedOn", "remindAt", "remindedAt", "archivedAt")],
    "step": ["steps.t1", "steps.t1.0", "steps.t1.0.id", "steps.t1.0.text", "steps.t1.0.done"],
    "win": ["win", "win.listKey", "win.mode", "win.dock", "win.opacity", "win.fontSize",
            "win.capsule", "_native", "_native.overlay", "_native.overlay.mode",
            "_native.overlay.dockMode"],
}
OF_TYPE = {"null": None, "boolean": True, "number": -7.5, "string": "x", "array": [1],
           "object": {"a": 1}}


def kind_of(value):
    return {type(None): "null", bool: "boolean", int: "number", float: "number", str: "string",
            list: "array", dict: "object"}[type(value)]


def at(node, path):
    for p in path:
        node = node[int(p)] if isinstance(node, list) else node[p]
    return node


def with_value(doc, path, value, remove=False):
    *parents, last = path.split(".")
    node = at(doc, parents)
    key = int(last) if isinstance(node, list) else last
    if remove:
        del node[key]
    else:
        node[key] = value
    return doc


def nested(depth, leaf):
    return "[" * depth + leaf + "]" * depth


def malformed_cases():
    """(category, name, how): how is bytes, or a function placing data.json."""
    cases = []
    add = lambda cat, name, how: cases.append((cat, name, how))
    good = encode(base_document())

    for cut in (1, 2, 10, 30, 60, 100, 200, 300, 500, 800, len(good) // 2, len(good) - 2,
                len(good) - 1):
        add("truncated", f"first {cut} of {len(good)} bytes", good[:cut])
    for name, data in [("empty", b""), ("white space", b" \n\t "), ("array", b"[]"),
                       ("string", b'"lists"'), ("number", b"42"), ("null", b"null"),
                       ("true", b"true"), ("empty object", b"{}"),
                       ("lists empty", b'{"lists":{}}'), ("array of the document", b"[" + good + b"]")]:
        add("root", name, data)

    for cat, paths in TYPED_PATHS.items():
        for path in paths:
            right = kind_of(at(base_document(), path.split(".")))
            for kind, value in OF_TYPE.items():
                if kind != right:
                    add(f"type: {cat}", f"{path} as {kind}",
                        encode(with_value(base_document(), path, value)))
            add(f"type: {cat}", f"{path} missing",
                encode(with_value(base_document(), path, None, remove=True)))

    def ids(mutate):
        doc = base_document()
        mutate(doc["lists"]["work"]["tasks"], doc["lists"]["l1"]["tasks"], doc)
        return encode(doc)
    add("ids", "no ids in a list", ids(lambda w, h, d: [t.pop("id") for t in w]))
    add("ids", "one id twice in a list", ids(lambda w, h, d: w[1].update(id="t1")))
    add("ids", "one id in two lists", ids(lambda w, h, d: h[0].update(id="t1")))
    add("ids", "every task one id", ids(lambda w, h, d: [t.update(id="t1") for t in w + h]))
    add("ids", "empty ids", ids(lambda w, h, d: [t.update(id="") for t in w + h]))
    add("ids", "id without a number", ids(lambda w, h, d: w[0].update(id="t")))
    add("ids", "id past a double", ids(lambda w, h, d: w[0].update(id="t" + "9" * 30)))
    add("ids", "ids not of the t form", ids(lambda w, h, d: [t.update(id=f"task-{i}")
                                                           for i, t in enumerate(w + h)]))
    add("ids", "steps under an unknown id", ids(lambda w, h, d: d["steps"].update(t99=d["steps"]["t1"])))
    add("ids", "one step id twice", ids(lambda w, h, d: d["steps"].update(
        t3=[{"id": "s1", "text": "other step", "done": True, "createdAt": now_ms()}])))
    add("ids", "two lists keyed alike", good.replace(b'"l1":', b'"work":', 1))
    add("ids", "a list key past a double", ids(lambda w, h, d: d["lists"].update(
        {"l" + "9" * 30: dict(d["lists"].pop("l1"), key="l" + "9" * 30)})))

    def as_map(doc):
        for lst in doc["lists"].values():
            lst["tasks"] = {t["id"]: t for t in lst["tasks"]}
        return encode(doc)
    add("tasks as object", "every list's tasks an id map", as_map(base_document()))
    doc = base_document()
    doc["lists"]["work"]["tasks"] = {t["id"]: t for t in doc["lists"]["work"]["tasks"]}
    add("tasks as object", "one list's tasks an id map", encode(doc))
    doc = base_document()
    doc["lists"]["work"]["tasks"] = {"0": doc["lists"]["work"]["tasks"][0]}
    add("tasks as object", "tasks an index map", encode(doc))

    big = lambda n: ("long " * (n // 5))[:n]
    for n, label in ((100_000, "100 kB"), (1_000_000, "1 MB"), (10_000_000, "10 MB")):
        doc = base_document()
        doc["lists"]["work"]["tasks"].append(task(9, big(n)))
        add("huge", f"a task text of {label}", encode(doc))
    doc = base_document()
    doc["lists"]["work"]["name"] = big(1_000_000)
    add("huge", "a list name of 1 MB", encode(doc))
    doc = base_document()
    doc[big(1_000_000)] = 1
    add("huge", "a key of 1 MB", encode(doc))
    doc = base_document()
    doc["lists"]["work"]["tasks"] += [task(100 + i) for i in range(50_000)]
    add("huge", "50,000 tasks in one list", encode(doc))
    doc = base_document()
    doc["lists"].update({f"l{i}": {"key": f"l{i}", "name": f"L{i}", "tasks": []}
                         for i in range(2, 5002)})
    add("huge", "5,000 lists", encode(doc))
    doc = base_document()
    doc["junk"] = big(34_000_000)
    add("huge", "34 MB (past the size limit)", encode(doc))

    for depth in (100, 1000, 1100, 5000, 100_000):
        add("deep", f"nesting {depth} in an unknown key",
            good[:-1] + b',"junk":' + nested(depth, "1").encode() + b"}")
    add("deep", "nesting 1000 as a task text",
        good.replace(b'"text":"alpha task"', b'"text":' + nested(1000, '"a"').encode()))
    add("deep", "nesting 1000 objects in a task",
        good.replace(b'"anchor":""', b'"anchor":' + ('{"a":' * 1000 + "1" + "}" * 1000).encode(), 1))
    add("deep", "steps nested 500", good.replace(b'"steps":{', b'"steps":{"t2":' + nested(500, "").encode() + b",", 1))

    text = b'"alpha task"'
    for name, repl in [("invalid UTF-8 in a text", b'"alpha \xff\xfe task"'),
                       ("overlong UTF-8 in a text", b'"alpha \xc0\xaf task"'),
                       ("Latin-1 in a text", b'"caf\xe9 task"'),
                       ("escaped NUL in a text", b'"alpha \\u0000 task"'),
                       ("raw NUL in a text", b'"alpha \x00 task"'),
                       ("lone surrogate escape", b'"alpha \\ud800 task"'),
                       ("raw control character", b'"alpha \x07 task"'),
                       ("escaped bidi and zero-width", b'"alpha \\u202e\\u200b task"')]:
        add("encoding", name, good.replace(text, repl, 1))
    add("encoding", "byte order mark", b"\xef\xbb\xbf" + good)
    add("encoding", "UTF-16 with mark", b"\xff\xfe" + good.decode().encode("utf-16-le"))
    add("encoding", "NUL after the object", good + b"\x00")
    add("encoding", "only NULs", b"\x00" * 4096)
    add("encoding", "random bytes", random.Random(7).randbytes(4096))

    for name, data in [("trailing comma", good[:-1] + b",}"),
                       ("comment", b"// tasks\n" + good),
                       ("single quotes", good.replace(b'"', b"'")),
                       ("NaN", good.replace(b'"useTick":3', b'"useTick":NaN')),
                       ("1e400", good.replace(b'"useTick":3', b'"useTick":1e400')),
                       ("trailing garbage", good + b"garbage"),
                       ("two documents", good + good),
                       ("duplicate lists key", good[:-1] + b',"lists":{"x":{"tasks":[]}}}'),
                       ("unquoted key", good.replace(b'"useTick"', b"useTick"))]:
        add("syntax", name, data)

    def fifo(path):
        os.mkfifo(path, 0o600)

    def directory(path):
        os.mkdir(path)

    def dangling(path):
        os.symlink(path + ".gone", path)

    def to_zero(path):
        os.symlink("/dev/zero", path)

    def to_dir(path):
        os.symlink(os.path.dirname(path), path)

    def linked(path):
        target = os.path.join(os.path.dirname(os.path.dirname(path)), "synced-data.json")
        with open(target, "wb") as f:
            f.write(good)
        os.symlink(target, path)

    def sparse(path):
        with open(path, "wb") as f:
            f.truncate(1 << 32)

    for name, fn in [("FIFO", fifo), ("directory", directory), ("link to nothing", dangling),
                     ("link to /dev/zero", to_zero), ("link to the folder", to_dir),
                     ("link to a good document", linked), ("sparse 4 GB", sparse)]:
        add("file kind", name, fn)

    def leftovers(count, partial):
        def place(path):
            with open(path, "wb") as f:
                f.write(good)
            for i in range(count):
                with open(os.path.join(os.path.dirname(path), f".data.json.a{i:05d}"), "wb") as f:
                    f.write(good[: len(good) // 2] if partial else good)
        return place
    add("leftovers", "one full temporary copy", leftovers(1, False))
    add("leftovers", "three partial temporary copies", leftovers(3, True))
    return cases


def malformed_case(args, cat, name, how):
    home = Home(args.keep)
    path = home.data
    if callable(how):
        how(path)
    else:
        with open(path, "wb") as f:
            f.write(how)
    original = read_regular(path)
    link_target = os.path.realpath(path) if os.path.islink(path) else None
    readable = lenient_object(original) if original is not None else None
    before = task_texts(readable) if readable else []

    edit = "malformed edit"
    res = {"cat": cat, "name": name, "faults": [], "notes": []}
    fault, note = res["faults"].append, res["notes"].append
    prog = Program(args.program, home)
    started = prog.wait_log("first frame revealed:", 40)
    if started and any("first run: showing main window" in l for l in home.log_lines()):
        prog.wait_log('first frame revealed: "main"', 20)   # it takes the focus when it comes
    if started and prog.click_input():
        prog.type_task(edit)
        time.sleep(0.6)
    code = prog.sigterm()
    if not started:
        fault("no card within 40 s" + ("" if code is None else f", exit {code}"))
    elif code is None:
        fault("hung at quit (SIGTERM), killed after 20 s")
    elif code != 0:
        with open(os.path.join(home.path, "stderr.txt"), "rb") as f:
            last = (f.read().decode(errors="replace").strip().splitlines() or [""])[-1]
        fault(f"exit {code}" + (f" ({signal.Signals(-code).name})" if code < 0 else "")
              + (f', last words "{last[:200]}"' if last else ""))
    res["crash"] = code is not None and code != 0

    temps, kept, sessions = data_files(home.data_dir)
    now = read_regular(path)
    written_to = sessions[-1] if sessions else path
    written = read_regular(written_to)
    doc = strict_object(written) if written is not None else None
    # Nothing written where nothing regular was and no edit came: nothing to judge.
    res["valid"] = doc is not None or (written is None and original is None)
    if not res["valid"]:
        fault(f"{os.path.basename(written_to)} not a JSON object afterwards")
    copy_kept = original is not None and any(read_regular(k) == original for k in kept)
    left = original is not None and now == original
    res["kept"] = copy_kept
    # An empty file is a first start, not damage: there is nothing to keep.
    res["unreadable"] = original is not None and original.strip() != b"" and readable is None
    if res["unreadable"] and not (copy_kept or left):
        fault("unreadable original neither kept aside nor left in place")
    after = task_texts(doc) if doc else []
    missing = list(before)
    for t in after:
        if t in missing:
            missing.remove(t)
    res["missing"] = len(missing)
    res["lost"] = 0 if (copy_kept or left) else len(missing)
    if missing:
        (note if copy_kept or left else fault)(
            f"{len(missing)} of {len(before)} tasks missing afterwards, "
            + ("the original kept" if copy_kept or left else "no copy kept"))
    res["edit"] = edit in after
    if not res["edit"] and started:
        fault("the edit is not in the document")
    res["temps"] = len(temps)
    if temps:
        fault(f"{len(temps)} temporary files left")
    if link_target is not None and os.path.isfile(link_target):
        if not os.path.islink(path):
            fault("the link was replaced by a regular file")
        elif edit not in task_texts(strict_object(read_regular(link_target)) or {}):
            fault("the link's target did not receive the edit")
    if res["faults"]:
        home.keep = home.keep or args.keep_faults
    home.remove()
    return res


def run_malformed(args):
    t0 = time.monotonic()
    cases = [c for c in malformed_cases() if not args.only or args.only in c[0]]
    results = []
    for i, (cat, name, how) in enumerate(cases, 1):
        res = malformed_case(args, cat, name, how)
        results.append(res)
        if args.verbose or res["faults"] or res["notes"]:
            print(f"  [{cat}] {name}: " + "; ".join(
                res["faults"] + [f"note: {n}" for n in res["notes"]] or ["ok"]))
    took = time.monotonic() - t0
    print(f"malformed: {len(results)} documents in {took:.0f} s "
          f"({took / max(len(results), 1):.1f} s each)")
    print(f"malformed: {'category':<17} {'cases':>5} {'crash':>5} {'invalid':>7} "
          f"{'unreadable':>10} {'kept':>4} {'missing':>7} {'lost':>4} {'edit':>4} {'temps':>5} "
          f"{'faulty':>6}")
    cats = list(dict.fromkeys(r["cat"] for r in results))
    for cat in cats + ["all"]:
        rs = [r for r in results if cat in ("all", r["cat"])]
        print(f"malformed: {cat:<17} {len(rs):>5} {sum(r['crash'] for r in rs):>5} "
              f"{sum(not r['valid'] for r in rs):>7} {sum(r['unreadable'] for r in rs):>10} "
              f"{sum(r['kept'] for r in rs):>4} {sum(r['missing'] for r in rs):>7} "
              f"{sum(r['lost'] for r in rs):>4} {sum(r['edit'] for r in rs):>4} "
              f"{sum(r['temps'] for r in rs):>5} {sum(bool(r['faults']) for r in rs):>6}")
    print("malformed: crash = exit not 0 or hung, invalid = no JSON object afterwards, kept = an "
          "exact copy beside, missing/lost = tasks read from the original absent afterwards "
          "(lost: with no copy kept), edit = the typed task saved, temps = .data.json.XXXXXX left")


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("what", nargs="*", help="kill, malformed (both when none is named)")
    p.add_argument("--program", required=True, help="the program's binary (build/todo)")
    p.add_argument("--rounds", type=int, default=100, help="SIGKILL rounds (100)")
    p.add_argument("--rate", type=float, default=10, help="edits a second (10)")
    p.add_argument("--span", type=float, default=5, help="latest kill, seconds after the first edit (5)")
    p.add_argument("--pause-chance", type=float, default=0.1,
                   help="chance of a 0.3-1 s pause after an edit (0.1)")
    p.add_argument("--seed-tasks", type=int, default=3000,
                   help="tasks of the seed document (3000: a write long enough to be killed in)")
    p.add_argument("--at-write", type=float, default=0.5,
                   help="chance that a round is killed the moment a write replaces data.json (0.5)")
    p.add_argument("--write-ms", type=int, default=200,
                   help="what one write may take on top of the longest wait (200)")
    p.add_argument("--random-seed", type=int, default=1)
    p.add_argument("--only", help="malformed categories whose name contains this")
    p.add_argument("--keep", action="store_true", help="keep every temporary HOME")
    p.add_argument("--keep-faults", action="store_true", help="keep the HOME of a faulty case")
    p.add_argument("-v", "--verbose", action="store_true")
    args = p.parse_args()
    sys.setrecursionlimit(12000)   # the program reads nesting past Python's default 1000
    if not os.environ.get("DISPLAY") or not shutil.which("xdotool"):
        sys.exit("needs a display with a window manager and xdotool (run it by scripts/bench.sh soak)")
    what = args.what or ["kill", "malformed"]
    if set(what) - {"kill", "malformed"}:
        p.error("what is kill or malformed")
    passed = True
    if "kill" in what:
        passed = run_kill(args)
    if "malformed" in what:
        run_malformed(args)
    sys.exit(0 if passed else 1)


if __name__ == "__main__":
    main()
