#!/usr/bin/env python3
"""The real program at a centre's size, driven as an official drives it, and the longest event-loop gap of
each step with the code that held it.

Runs the Release program of each BUILD_DIR in its own virtual display (Xvfb) against the build's sample
service, on a store of 20,000 members, 200,000 PBs, 200 events and a portrait for every member (written by
centre-store, served alike by the service). The gap logger (libardenta_gaplog.so, preloaded) logs every
time the interface thread did not turn the event loop for over 5 ms, with sampled stacks; xdotool taps and
types. The walk: start-up (to the first paint, then to a usable events screen), the quiet sign-in with the
downloads and the offline pass, each tab, opening an Event Order event of 60 entrants, typing ten results,
Back to its summary, the summary's Back, opening the same event again with its 1,057 entrants saved, Back
and the summary's Back. While typing, each key is also timed from its delivery to the end of the first
paint of its window after it: the slowest and the median, and every key's figure at the end.

  bench/realprogram.py [--runs N] [--tools DIR] BUILD_DIR [BUILD_DIR...]

--tools names the build whose centre-store and gap logger are used (default: the first BUILD_DIR), so that
an older build can be measured beside a newer one. Prints min / median over the runs per step and build.
"""
import argparse, os, shutil, signal, statistics, subprocess, sys, tempfile, time, collections

SETTLE_S = 0.6  # a step is over when its screen is up and the loop has had no gap for this long
STEP_TIMEOUT_S = 90
FIRST_CARD = (92, 307)  # the first card's result value, from the results screen's corner
SHOTS = False
WATCH = ["Splash", "Events", "Race", "Events/LayoutProgress", "Events/LayoutSummary", "Events/ButtonBack",
         "Events/DownloadProgress", "Events/TabControl:0", "Events/TabControl:1", "Events/TabControl:2",
         "Events/ListBox:0", "Race/ButtonBack", "Race/LayoutProgress"]


class Failed(Exception):
    pass


class Log:
    """The gap logger's file, read as it grows."""

    def __init__(self, path):
        self.path, self.offset, self.rest = path, 0, ""
        self.gaps = []  # (start, end, length, [stacks])
        self.watch = {}  # spec -> (shown, x, y, w, h)
        self.seen = set()  # the specs that have been on the screen
        self.start = self.paint = None
        self.keys = []  # (pressed, painted)
        self.beat = 0  # the loop's last turn that the log has seen

    def poll(self):
        try:
            with open(self.path) as f:
                f.seek(self.offset)
                text = f.read()
                self.offset = f.tell()
        except FileNotFoundError:
            return
        lines = (self.rest + text).split("\n")
        self.rest = lines.pop()
        for line in lines:
            part = line.split(" ")
            if part[0] == "gap":
                end, length = float(part[1]), float(part[2])
                self.gaps.append((end - length, end, length, []))
            elif part[0] == "s" and self.gaps:
                self.gaps[-1][3].append(part[2:])
            elif part[0] == "w":
                self.watch[part[2]] = tuple(int(v) for v in part[3:8])
                if self.watch[part[2]][0]:
                    self.seen.add(part[2])
            elif part[0] == "start":
                self.start = float(part[1])
            elif part[0] == "paint":
                self.paint = float(part[1])
            elif part[0] == "key":
                self.keys.append((float(part[1]), float(part[2])))
            elif part[0] == "beat":
                self.beat = float(part[1])

    def shown(self, spec):
        return self.watch.get(spec, (0,))[0] == 1

    def centre(self, spec):
        shown, x, y, w, h = self.watch.get(spec, (0, 0, 0, 0, 0))
        if not shown:
            raise Failed(spec + " is not on the screen")
        return x + w // 2, y + h // 2


def now_ms():
    return time.monotonic() * 1000


class Program:
    def __init__(self, work):
        self.work = work
        self.procs = []  # stopped by stop(), also when start fails half-way
        self.shots = 0
        self.key_paints = []  # each typed key's delivery to its paint, ms, in typing order

    def start(self, build, tools, documents, service_data):
        work = self.work
        self.documents = documents
        display = None
        for n in range(300, 400):
            if not os.path.exists("/tmp/.X11-unix/X%d" % n) and not os.path.exists("/tmp/.X%d-lock" % n):
                display = ":%d" % n
                break
        self.env = dict(os.environ, DISPLAY=display)
        self.spawn(["Xvfb", display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"], "xvfb.log")
        deadline = time.time() + 10
        while not os.path.exists("/tmp/.X11-unix/X" + display[1:]):
            if time.time() > deadline:
                raise Failed("Xvfb did not start")
            time.sleep(0.05)
        service_log = os.path.join(work, "service.log")
        self.spawn([os.path.join(build, "sample-service"), "--port", "0", "--data", service_data,
                    "--lifetime", "3600"], "service.log")
        base = None
        deadline = time.time() + 20
        while base is None:
            if time.time() > deadline:
                raise Failed("the sample service did not start")
            time.sleep(0.05)
            for line in open(service_log):
                if line.startswith("serviceBaseAddress="):
                    base = line.strip().split("=", 1)[1]
        self.log = Log(os.path.join(work, "gaps.log"))
        env = dict(self.env, ARDENTA_SERVICEBASEADDRESS=base, ARDENTA_HELPPAGEADDRESS=base + "help/",
                   ARDENTA_DOCUMENTS=documents, QT_QPA_PLATFORM="xcb",
                   LD_PRELOAD=os.path.join(tools, "libardenta_gaplog.so"), ARDENTA_GAPLOG=self.log.path,
                   ARDENTA_GAPLOG_WATCH=",".join(WATCH))
        self.launched = now_ms()
        self.app = self.spawn([os.path.join(build, "ardenta")], "app.log", env)

    def spawn(self, argv, log, env=None):
        p = subprocess.Popen(argv, stdout=open(os.path.join(self.work, log), "w"), stderr=subprocess.STDOUT,
                             env=env or self.env, start_new_session=True)
        self.procs.append(p)
        return p

    def stop(self):
        for p in reversed(self.procs):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=self.env, check=True, stdout=subprocess.DEVNULL)

    def tap(self, spec):
        self.log.poll()
        x, y = self.log.centre(spec)
        self.xdotool("mousemove", str(x), str(y), "click", "1")

    def wait(self, what, condition):
        deadline = time.time() + STEP_TIMEOUT_S
        while True:
            if self.app.poll() is not None:
                raise Failed("the program ended while waiting for " + what)
            self.log.poll()
            if condition():
                return
            if time.time() > deadline:
                raise Failed("timed out waiting for " + what)
            time.sleep(0.02)

    def settle(self):
        """Waits until the loop has turned without a gap for SETTLE_S; returns the time the step ended. A gap
        still going on (the loop's last turn long ago) is waited for, not taken for a quiet loop."""
        deadline = time.time() + STEP_TIMEOUT_S
        while True:
            self.log.poll()
            last = max([g[1] for g in self.log.gaps] or [0])
            turning = now_ms() - self.log.beat < 300
            if turning and now_ms() - max(last, self.step_from) > SETTLE_S * 1000 + 150:
                return max(last, self.step_from)
            if time.time() > deadline:
                raise Failed("the program never settled")
            time.sleep(0.05)

    def step(self, name, action, condition, results):
        self.log.poll()
        self.step_from = now_ms()
        if action:
            action()
        self.wait(name, condition)
        end = self.settle()
        results.append((name, self.longest(self.step_from, end)))
        self.shot(name)

    def shot(self, name):
        if SHOTS:
            self.shots += 1
            subprocess.run(["import", "-window", "root", os.path.join(self.work, "%02d %s.png" % (self.shots, name))],
                           env=self.env)

    def longest(self, start, end):
        held = [g for g in self.log.gaps if g[1] >= start and g[0] <= end]
        if not held:
            return (0.0, "")
        gap = max(held, key=lambda g: g[2])
        return (gap[2], gap[3])


def short_name(name):
    """A demangled name without its result type, template and argument lists: "TRace::ButtonBackClick"."""
    name = name.split(" [clone")[0].removesuffix(" const").replace("(anonymous namespace)::", "")
    out, depth = "", 0
    for ch in name:
        if ch in "<(":
            depth += 1
        elif ch in ">)":
            depth -= 1
        elif depth == 0:
            out += ch
    return out.split(" ")[-1] or name


def symbolise(stacks, cache):
    """The call chain that most samples of a gap share: its innermost frames of the program itself (and
    the innermost library frames below them, where most samples agree), innermost first."""
    if not stacks:
        return "(no sample)"
    need = collections.defaultdict(set)
    for stack in stacks:
        for frame in stack:
            module, _, offset = frame.rpartition("+")
            if module and (module, offset) not in cache:
                need[module].add(offset)
    for module, offsets in need.items():
        offsets = sorted(offsets)
        out = subprocess.run(["addr2line", "-f", "-C", "-e", module, *offsets], capture_output=True,
                             text=True).stdout.split("\n")
        for i, offset in enumerate(offsets):
            name = out[2 * i] if 2 * i < len(out) else "??"
            cache[(module, offset)] = (os.path.basename(module), short_name(name))
    # Each sample outermost first, then the longest chain most of them begin with.
    chains = []
    for stack in stacks:
        chain = []
        for frame in reversed(stack):
            module, _, offset = frame.rpartition("+")
            base, name = cache.get((module, offset), ("?", "??"))
            if name in ("??", "", "KelvaroApplication::notify") or name.startswith(("_start", "__libc", "main")):
                continue
            if chain and chain[-1][1] == name:
                continue
            chain.append((base == "ardenta", name))
        chains.append(chain)
    shared = []
    while True:
        counts = collections.Counter(tuple(c[: len(shared) + 1]) for c in chains if len(c) > len(shared))
        if not counts:
            break
        best, count = counts.most_common(1)[0]
        if count * 2 < len(chains):
            break
        shared = list(best)
    own = [name for mine, name in shared if mine]
    if not shared:
        return "(samples disagree)"
    below = []
    for mine, name in reversed(shared):
        if mine:
            break
        below.append(name)
    text = " < ".join(own[::-1][:5]) if own else "(Qt or the system)"
    if below:
        text = " < ".join(below[:3]) + " << " + text
    return text


def walk(program, r):
    """Appends (step, (longest gap, its samples)) to r as the steps are done."""
    log = program.log
    race_up = lambda: log.shown("Race") and not log.shown("Events") and not log.shown("Race/LayoutProgress")
    events_up = lambda: log.shown("Events") and not log.shown("Events/LayoutProgress")
    # Start-up: from the process's start to its first paint, then to the events screen, usable.
    program.step_from = program.launched
    program.wait("the first paint", lambda: log.paint is not None)
    r.append(("start-up to the first paint", program.longest(program.launched, log.paint)))
    program.step_from = log.paint
    program.wait("the events screen", events_up)
    program.settle()
    r.append(("start-up, first paint to events", program.longest(log.paint, now_ms())))
    # Over when the offline pass's bar has come and gone.
    program.step("quiet sign-in, downloads, offline pass", None,
                 lambda: events_up() and "Events/DownloadProgress" in log.seen
                 and not log.shown("Events/DownloadProgress"), r)
    for tab, name in ((1, "Event Order"), (2, "Manual"), (0, "Grouped"), (1, "Event Order again")):
        program.step("tab " + name, lambda tab=tab: program.tap("Events/TabControl:%d" % tab), events_up, r)
    program.step("open the 60-entrant event", lambda: program.tap("Events/ListBox:0"), race_up, r)
    typed, program.key_paints = type_results(program)
    r.extend(typed)
    program.step("Back to the summary", lambda: program.tap("Race/ButtonBack"),
                 lambda: log.shown("Events/LayoutSummary") and not log.shown("Race"), r)
    program.step("the summary's Back", lambda: program.tap("Events/ButtonBack"),
                 lambda: events_up() and not log.shown("Events/LayoutSummary"), r)
    program.step("open the 1,057-entrant event", lambda: program.tap("Events/ListBox:0"), race_up, r)
    program.step("Back to its summary", lambda: program.tap("Race/ButtonBack"),
                 lambda: log.shown("Events/LayoutSummary") and not log.shown("Race"), r)
    program.step("its summary's Back", lambda: program.tap("Events/ButtonBack"),
                 lambda: events_up() and not log.shown("Events/LayoutSummary"), r)


def stored_since(folder, since, values):
    """Whether a file under folder, written since then, holds every one of the values."""
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            try:
                if os.path.getmtime(path) < since:
                    continue
                with open(path, "rb") as f:
                    text = f.read()
            except OSError:
                continue
            if all(value in text for value in values):
                return True
    return False


def type_results(program):
    """Ten results typed on the keypad: the first card's slot tapped, then value and Enter ten times."""
    log = program.log
    program.step_from = now_ms()
    typed_from = time.time()
    x, y, w, h = log.watch["Race"][1:]
    program.xdotool("mousemove", str(x + FIRST_CARD[0]), str(y + FIRST_CARD[1]), "click", "1")
    time.sleep(0.3)
    program.shot("keypad")
    # 9.01 to 9.91: above every stored result, so that no tie is asked about, and within a fifth of each
    # entrant's PB, so that no result is questioned as unexpected (a question takes the next Enter).
    for i in range(10):
        program.xdotool("type", "--delay", "60", "9.%02d" % (i * 10 + 1))
        program.xdotool("key", "Return")
    program.xdotool("key", "Escape")
    end = program.settle()
    program.shot("typed")
    # Each key from its delivery to the end of the first paint of its window after it; Escape closes the
    # keypad and is not a value.
    keys = [(pressed, painted) for pressed, painted in log.keys if program.step_from <= pressed <= end][:50]
    if len(keys) < 50:
        raise Failed("only %d of the 50 typed keys were painted" % len(keys))
    if not stored_since(program.documents, typed_from, [b"09.%02d" % (i * 10 + 1) for i in range(10)]):
        raise Failed("the ten typed results are not in a result file saved while typing")
    pressed, painted = max(keys, key=lambda k: k[1] - k[0])
    return [("typing ten results", program.longest(program.step_from, end)),
            ("typing, slowest key to its paint", (painted - pressed, program.longest(pressed, painted)[1])),
            ("typing, median key to its paint", (statistics.median(b - a for a, b in keys), []))], \
        [round(b - a, 1) for a, b in keys]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--tools")
    parser.add_argument("--keep", action="store_true", help="keep the work folder")
    parser.add_argument("--shots", action="store_true", help="a screenshot after each step (kept)")
    parser.add_argument("builds", nargs="+")
    a = parser.parse_args()
    global SHOTS
    SHOTS = a.shots
    a.keep = a.keep or a.shots
    builds = [os.path.abspath(b) for b in a.builds]
    tools = os.path.abspath(a.tools or builds[0])
    for need in ("Xvfb", "xdotool", "addr2line"):
        if not shutil.which(need):
            sys.exit("realprogram: %s is missing (scripts/setup.sh, or apt-get install xvfb xdotool binutils)" % need)
    work = tempfile.mkdtemp(prefix="ardenta-realprogram-")
    template, service = os.path.join(work, "store"), os.path.join(work, "service")
    subprocess.run([os.path.join(tools, "centre-store"), template, service], check=True,
                   stdout=subprocess.DEVNULL)
    figures = collections.defaultdict(lambda: collections.defaultdict(list))
    held = {}
    key_paints = collections.defaultdict(list)  # build -> one list per run
    cache = {}
    order = []
    try:
        for run in range(a.runs):
            for build in builds:
                here = os.path.join(work, "run%d-%d" % (run, builds.index(build)))
                os.makedirs(here)
                documents = os.path.join(here, "documents")
                shutil.copytree(template, documents, symlinks=True)
                steps, program = [], Program(here)
                try:
                    program.start(build, tools, documents, service)
                    walk(program, steps)
                except Failed as e:
                    print("run %d of %s: %s (logs in %s)" % (run + 1, build, e, here), file=sys.stderr)
                    a.keep = True
                finally:
                    program.stop()
                if program.key_paints:
                    key_paints[build].append(program.key_paints)
                for name, (length, stacks) in steps:
                    if name not in order:
                        order.append(name)
                    figures[name][build].append(length)
                    if length >= held.get((name, build), (-1, ""))[0]:
                        held[(name, build)] = (length, symbolise(stacks, cache))
    finally:
        if not a.keep:
            shutil.rmtree(work, ignore_errors=True)
    names = [os.path.relpath(b) for b in builds]
    print("longest event-loop gap per step, ms, min / median of %d runs" % a.runs)
    print("%-40s" % "step" + "".join("%22s" % n[-22:] for n in names))
    for name in order:
        cells = []
        for build in builds:
            v = figures[name][build]
            cells.append("%10.1f / %-9.1f" % (min(v), statistics.median(v)) if v else "%22s" % "-")
        print("%-40s" % name + "".join("%22s" % c for c in cells))
    print("\nwhat held the longest gap of each step (the program's frames, innermost first):")
    for name in order:
        for build in builds:
            if (name, build) in held:
                length, where = held[(name, build)]
                print("  %-38s %-14s %6.1f ms  %s" % (name, os.path.relpath(build)[-14:], length, where))
    print("\neach typed key to the end of its paint, ms (four keys and Enter per result):")
    for build in builds:
        for run, paints in enumerate(key_paints[build]):
            print("  %-14s run %d: %s" % (os.path.relpath(build)[-14:], run + 1, " ".join("%.0f" % v for v in paints)))


if __name__ == "__main__":
    main()
