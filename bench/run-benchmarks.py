#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Marovine developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Figures of the real program beside a bare Qt WebEngine view and Debian's Chromium.

    sudo bench/run-benchmarks.py BUILD [--rounds 15] [--pin 0,1] [--startup-only]

The bare view (bench/startup/bareview.cpp) is built from Qt alone; it runs as Qt chooses to
draw, and once more with QT_QUICK_BACKEND=software, the way the program draws where OpenGL is
the processor's. Each run starts one program as an ordinary user (its sandbox on) in a cgroup
of its own on a 1920x1080 Xvfb, on a page served on 127.0.0.1, and counts its whole process
tree:
  start    process start to the page's load event reaching the server;
  memory   Pss_Anon + Pss_Shmem of every process of the tree, once the page has settled;
  static   CPU of the tree over a few seconds of the page doing nothing;
  choices  CPU of the tree over the same number of seconds with five menu choices by keys
           (Alt, Down, Return) on the program, the same keys on the bare views, whose Return
           runs the page's script (the floor of a choice), none on Chromium. The page's
           space_addItem only counts the call, so that nothing of the page is redrawn: the
           floor is the bare script call, and a choice is charged with what its menu costs;
  animated CPU of the tree over a few seconds of three CSS-animated flakes;
  exit     Esc (Ctrl+W for Chromium) to the last process of the tree gone.
Rounds alternate the programs in rotated order (A B C, B C A, C A B, ...). Medians with their
ranges, and ratios, are printed as Markdown. It needs root for the cgroups and the user.
"""

import argparse
import http.server
import os
import pathlib
import pwd
import shutil
import signal
import socketserver
import statistics
import subprocess
import sys
import tempfile
import threading
import time

BENCH_USER = "marovine-bench"
SETTLE_S = 1.5
WINDOW_S = 3.0
CHOICES = 5
ANIMATE_AFTER_MS = 9000
TIMEOUT_S = 60

PAGE = """<!doctype html>
<html><head><meta charset="utf-8"><title>space</title>
<style>
body { margin: 0; font-family: sans-serif; background: #f4f0e8; }
.flake { position: absolute; top: -40px; width: 32px; height: 32px; border-radius: 50%;
         background: radial-gradient(#fff, #9cf); }
.animated .flake { animation: fall 4s linear infinite; }
.flake:nth-child(2) { left: 30%; animation-delay: -1.3s; }
.flake:nth-child(3) { left: 60%; animation-delay: -2.6s; }
@keyframes fall { from { transform: translate(0, 0) rotate(0deg); }
                  to { transform: translate(120px, 1120px) rotate(360deg); } }
</style>
<script>
// Counts the call and tells the server, and changes nothing that is shown: a repaint of the
// page would be charged to the floor as much as to the program, and made a choice look cheap
// beside a bare view that redraws the whole page at a higher cost.
window.seen = 0;
window.space_addItem = function () {
    window.seen += 1;
    fetch('/item');
};
window.addEventListener('load', function () {
    fetch('/loaded');
    var after = Number(new URLSearchParams(location.search).get('animate_after') || 0);
    if (after > 0)
        setTimeout(function () {
            document.body.className = 'animated';
            requestAnimationFrame(function () { fetch('/animating'); });
        }, after);
});
</script></head>
<body><div id="flakes"><div class="flake" style="left:10%"></div><div class="flake"></div>
<div class="flake"></div></div>
<h1>QQ空间</h1><p>A stand-in space page.</p>
</body></html>
"""


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True

    def __init__(self):
        super().__init__(("127.0.0.1", 0), Handler)
        self.events = []
        self.lock = threading.Lock()

    def seen(self, path):
        with self.lock:
            return [t for p, t in self.events if p == path]

    def url(self, path):
        return f"http://127.0.0.1:{self.server_address[1]}{path}"


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        now = time.monotonic()
        path = self.path.split("?")[0]
        with self.server.lock:
            self.server.events.append((path, now))
        body = PAGE.encode() if path == "/space.html" else b"yes"
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


class Cgroup:
    """A cgroup for one run: CPU of every process that was ever in it, and its live members."""

    def __init__(self, name):
        unified = pathlib.Path("/sys/fs/cgroup")
        if (unified / "cgroup.controllers").exists():
            self.cpu = self.procs_dir = unified / name
            self.cpu.mkdir()
            self.v2 = True
        else:
            self.cpu = pathlib.Path("/sys/fs/cgroup/cpuacct") / name
            self.cpu.mkdir()
            self.procs_dir = self.cpu
            self.v2 = False

    def add_self_command(self):
        # The program joins before it execs, so its first instruction is counted.
        return ["sh", "-c", f'echo $$ > {self.procs_dir / "cgroup.procs"} && exec "$@"', "sh"]

    def cpu_seconds(self):
        if self.v2:
            for line in (self.cpu / "cpu.stat").read_text().splitlines():
                if line.startswith("usage_usec"):
                    return int(line.split()[1]) / 1e6
        return int((self.cpu / "cpuacct.usage").read_text()) / 1e9

    def pids(self):
        text = (self.procs_dir / "cgroup.procs").read_text().split()
        return [int(p) for p in text]

    def remove(self):
        for _ in range(500):
            try:
                self.cpu.rmdir()
                return
            except OSError:
                time.sleep(0.01)


def anon_shmem_mib(pids):
    total = 0
    for pid in pids:
        try:
            text = pathlib.Path(f"/proc/{pid}/smaps_rollup").read_text()
        except OSError:
            continue
        for line in text.splitlines():
            if line.startswith(("Pss_Anon:", "Pss_Shmem:")):
                total += int(line.split()[1])
    return total / 1024


def wait_for(predicate, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(0.002)
    return False


class Bench:
    def __init__(self, args):
        self.args = args
        self.build = pathlib.Path(args.build).resolve()
        self.server = Server()
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.user = pwd.getpwnam(BENCH_USER)
        self.tmp = pathlib.Path(tempfile.mkdtemp(prefix="marovine-bench-"))
        os.chmod(self.tmp, 0o755)
        bin_dir = self.tmp / "bin"
        bin_dir.mkdir()
        # The program opens the maker's page when it ends; here that is a no-op.
        opener = bin_dir / "xdg-open"
        opener.write_text("#!/bin/sh\nexit 0\n")
        opener.chmod(0o755)
        self.start_display()
        self.serial = 0

    def start_display(self):
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1920x1080x24",
             "-nolisten", "tcp"], pass_fds=(write_end,), stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read_end, 16)
            if not chunk:
                sys.exit("Xvfb did not start")
            number += chunk
        os.close(read_end)
        self.display = ":" + number.decode().strip()

    def xdotool(self, *words):
        subprocess.run(["xdotool", *words], env={"DISPLAY": self.display, "PATH": os.environ["PATH"]},
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)

    def window_of(self, title, timeout=TIMEOUT_S):
        found = []

        def look():
            out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title],
                                 env={"DISPLAY": self.display, "PATH": os.environ["PATH"]},
                                 capture_output=True, text=True).stdout.split()
            found[:] = out
            return bool(out)

        return found[0] if wait_for(look, timeout) else None

    def command(self, kind, home, page):
        if kind == "marovine":
            return [str(self.build / "bench/startup/marovine-bench-program")], \
                   {"MAROVINE_BENCH_SPACE": page}, "^Marovine"
        if kind in ("bare", "bare-software"):
            # The second floor draws as the program does where OpenGL is the processor's.
            extra = {"QT_QUICK_BACKEND": "software"} if kind == "bare-software" else {}
            return [str(self.build / "bench/startup/marovine-bench-bareview"), page, "--script"], \
                   extra, "^bare view$"
        return ["chromium", f"--user-data-dir={home}/chromium", "--no-first-run",
                "--no-default-browser-check", "--window-position=0,0",
                "--window-size=1920,1080", page], {}, "space"

    def run(self, kind, full):
        self.serial += 1
        home = self.tmp / f"home-{self.serial}"
        home.mkdir()
        os.chown(home, self.user.pw_uid, self.user.pw_gid)
        page = self.server.url("/space.html")
        if full:
            page += f"?animate_after={ANIMATE_AFTER_MS}"
        argv, extra, title = self.command(kind, home, page)
        env = {
            "PATH": f"{self.tmp / 'bin'}:/usr/bin:/bin",
            "HOME": str(home),
            "USER": BENCH_USER,
            "LOGNAME": BENCH_USER,
            "DISPLAY": self.display,
            "LANG": os.environ.get("LANG", "C.UTF-8"),
            # No session bus for any of them: none starts one of its own.
            "DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent",
            "XDG_RUNTIME_DIR": str(home),
            **extra,
        }
        if kind == "marovine":
            env["QT_LOGGING_RULES"] = "marovine.composition.info=true"
        group = Cgroup(f"marovine-bench-{os.getpid()}-{self.serial}")
        drop = ["setpriv", f"--reuid={self.user.pw_uid}", f"--regid={self.user.pw_gid}",
                "--init-groups", "--"]
        pin = ["taskset", "-c", self.args.pin] if self.args.pin else []
        log = open(self.tmp / f"log-{self.serial}.txt", "w")
        loaded_before = len(self.server.seen("/loaded"))
        animating_before = len(self.server.seen("/animating"))
        items_before = len(self.server.seen("/item"))
        started = time.monotonic()
        process = subprocess.Popen(group.add_self_command() + pin + drop + argv, env=env,
                                   stdout=log, stderr=subprocess.STDOUT, cwd=home,
                                   start_new_session=True)
        sample = {}
        try:
            if not wait_for(lambda: len(self.server.seen("/loaded")) > loaded_before, TIMEOUT_S):
                raise RuntimeError(f"{kind}: the page did not load")
            sample["start"] = (self.server.seen("/loaded")[loaded_before] - started) * 1000
            window = self.window_of(title)
            if not window:
                raise RuntimeError(f"{kind}: no window")
            if full:
                time.sleep(SETTLE_S)
                sample["memory"] = anon_shmem_mib(group.pids())
                before = group.cpu_seconds()
                time.sleep(WINDOW_S)
                sample["static"] = group.cpu_seconds() - before
                if kind != "chromium":
                    self.xdotool("windowfocus", "--sync", window)
                    begin = time.monotonic()
                    before = group.cpu_seconds()
                    for index in range(CHOICES):
                        self.xdotool("key", "alt", "Down", "Return")
                        wait_for(lambda: False, (index + 1) * WINDOW_S / CHOICES - (time.monotonic() - begin))
                    sample["choices"] = group.cpu_seconds() - before
                    if not wait_for(lambda: len(self.server.seen("/item")) >= items_before + CHOICES, 5):
                        raise RuntimeError(f"{kind}: the menu choices did not reach the page")
                if not wait_for(lambda: len(self.server.seen("/animating")) > animating_before,
                                TIMEOUT_S):
                    raise RuntimeError(f"{kind}: the page did not animate")
                time.sleep(1.0)
                before = group.cpu_seconds()
                time.sleep(WINDOW_S)
                sample["animated"] = group.cpu_seconds() - before
            else:
                time.sleep(0.3)
            self.xdotool("windowfocus", "--sync", window)
            pressed = time.monotonic()
            self.xdotool("key", "ctrl+w" if kind == "chromium" else "Escape")
            if not wait_for(lambda: not group.pids(), 20):
                raise RuntimeError(f"{kind}: the tree did not end")
            sample["exit"] = (time.monotonic() - pressed) * 1000
            process.wait(10)
        finally:
            for pid in group.pids():
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            wait_for(lambda: not group.pids(), 10)
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                pass
            group.remove()
            log.close()
            shutil.rmtree(home, ignore_errors=True)
        return sample

    def renderer(self):
        """The program's own word on the OpenGL renderer and the composition it chose."""
        for log in sorted(self.tmp.glob("log-*.txt")):
            for line in log.read_text(errors="replace").splitlines():
                if line.startswith("marovine.composition:"):
                    return line.split(":", 1)[1].strip()
        return "not reported"

    def close(self):
        self.xvfb.terminate()
        self.xvfb.wait()
        self.server.shutdown()
        shutil.rmtree(self.tmp, ignore_errors=True)


def describe(values, unit, digits=0):
    if not values:
        return "—"
    med = statistics.median(values)
    return f"{med:.{digits}f} {unit} ({min(values):.{digits}f}–{max(values):.{digits}f})"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("--rounds", type=int, default=15)
    parser.add_argument("--pin", help="processors for every program, as taskset takes them")
    parser.add_argument("--startup-only", action="store_true",
                        help="only start-up and exit, no pages measured for CPU")
    parser.add_argument("--no-chromium", action="store_true")
    args = parser.parse_args()
    if os.geteuid() != 0:
        sys.exit("run-benchmarks: needs root, for a cgroup per run and the bench user")
    try:
        pwd.getpwnam(BENCH_USER)
    except KeyError:
        subprocess.run(["useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin",
                        BENCH_USER], check=True)

    kinds = ["marovine", "bare", "bare-software"]
    if not args.no_chromium and shutil.which("chromium"):
        kinds.append("chromium")
    full = not args.startup_only
    bench = Bench(args)
    results = {kind: {} for kind in kinds}
    try:
        for kind in kinds:  # once each, not counted: the files in the page cache
            bench.run(kind, False)
        for round_ in range(args.rounds):
            order = kinds[round_ % len(kinds):] + kinds[:round_ % len(kinds)]
            for kind in order:
                for key, value in bench.run(kind, full).items():
                    results[kind].setdefault(key, []).append(value)
        renderer = bench.renderer()
    finally:
        bench.close()

    cores = args.pin if args.pin else f"all {os.cpu_count()}"
    print(f"{time.strftime('%Y-%m-%d')}, {os.uname().nodename}, {os.cpu_count()} cores, "
          f"processors used: {cores}, {args.rounds} rounds, 1920x1080 Xvfb")
    print(f"OpenGL renderer and composition (the program's): {renderer}\n")
    names = {"marovine": "Marovine", "bare": "bare view", "bare-software": "bare view, software",
             "chromium": "Chromium"}
    rows = [("start", "start to page loaded", "ms", 0, 1),
            ("exit", "Esc to whole tree gone", "ms", 0, 1)]
    if full:
        rows += [("memory", "Pss_Anon+Pss_Shmem, page settled", "MiB", 0, 1),
                 ("static", f"CPU, static page, {WINDOW_S:.0f} s", "s", 3, 1),
                 ("choices", f"CPU, {CHOICES} menu choices by keys in {WINDOW_S:.0f} s", "s", 3, 1),
                 ("animated", f"CPU, animated page, {WINDOW_S:.0f} s", "s", 3, 1)]
    others = ["bare", "bare-software"] + (["chromium"] if "chromium" in kinds else [])
    print("| measure, whole tree | " + " | ".join(names[k] for k in kinds) + " | "
          + " | ".join(f"Marovine / {names[o]}" for o in others) + " |")
    print("|---" * (len(kinds) + 1 + len(others)) + "|")
    medians = {}
    for key, label, unit, digits, _ in rows:
        cells = []
        for kind in kinds:
            values = results[kind].get(key, [])
            cells.append(describe(values, unit, digits))
            if values:
                medians[(kind, key)] = statistics.median(values)
        ratios = []
        for other in others:
            a, b = medians.get(("marovine", key)), medians.get((other, key))
            ratios.append(f"{a / b:.2f}" if a is not None and b else "—")
        print(f"| {label} | " + " | ".join(cells) + " | " + " | ".join(ratios) + " |")

    print()
    goals = []

    def ratio(key, other):
        a, b = medians.get(("marovine", key)), medians.get((other, key))
        return a / b if a is not None and b else None

    for floor in ("bare", "bare-software"):
        goals.append((f"start-up ≤ 1.05 × {names[floor]}", ratio("start", floor), 1.05))
        goals.append((f"exit ≤ 1.00 × {names[floor]}", ratio("exit", floor), 1.0))
        if full:
            goals.append((f"menu choices ≤ 1.5 × the script on {names[floor]}, CPU",
                          ratio("choices", floor), 1.5))
    if full and "chromium" in kinds:
        goals.append(("animated page ≤ 2 × Chromium, CPU", ratio("animated", "chromium"), 2.0))
    goals = [goal for goal in goals if goal[1] is not None]
    for label, ratio, goal in goals:
        print(f"- {label}: {ratio:.2f} ({'met' if ratio <= goal else 'not met'})")


if __name__ == "__main__":
    main()
