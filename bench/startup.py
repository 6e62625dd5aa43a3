#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Start-up of Qt programs side by side, timed from X events on a private Xvfb.

usage: startup.py [--rounds N] [--page FILE] [--width W --height H] NAME=COMMAND...

Each round starts every COMMAND once (the order turns round by round), with FILE as its last
argument when given, a fresh home whose settings ask the editor for a W x H window at the top
left, and its own private runtime folder; all share one session bus, as on a desktop. For each start it reports:
  map    ms from the start to the MapNotify of the program's first top-level window;
  paint  ms to the first DAMAGE on that window (its first frame reaching the X server); the
         damage is asked for when the server creates the window, before it can be drawn;
  cpu    ms of processor time of all the program's threads at that paint (schedstat);
  rss    resident memory (VmRSS, MiB) once the window has been quiet for 0.5 s, and its peak;
  libs   shared objects mapped then.
Medians per program, and each program's ratio to the first one, which is the floor.
"""
import argparse, ctypes, glob, os, select, shutil, statistics, subprocess, sys, tempfile, time

p = argparse.ArgumentParser()
p.add_argument("--rounds", type=int, default=15)
p.add_argument("--page")
p.add_argument("--width", type=int, default=1240)
p.add_argument("--height", type=int, default=800)
p.add_argument("--log", help="write each start's program, pid, start and paint (CLOCK_MONOTONIC s) "
               "here, to cut a profile (perf record -k CLOCK_MONOTONIC) at the first frame")
p.add_argument("programs", nargs="+", help="NAME=COMMAND (split on spaces)")
a = p.parse_args()
progs = [(s.split("=", 1)[0], s.split("=", 1)[1].split()) for s in a.programs]

CREATE_NOTIFY, MAP_NOTIFY, SUBSTRUCTURE_NOTIFY_MASK = 16, 19, 1 << 19


class Rect(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short),
                ("width", ctypes.c_ushort), ("height", ctypes.c_ushort)]


class DamageEv(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("drawable", ctypes.c_ulong), ("damage", ctypes.c_ulong),
                ("level", ctypes.c_int), ("more", ctypes.c_int), ("timestamp", ctypes.c_ulong),
                ("area", Rect), ("geometry", Rect)]


class CreateEv(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("parent", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int),
                ("override_redirect", ctypes.c_int)]


class MapEv(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("override_redirect", ctypes.c_int)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("d", DamageEv), ("c", CreateEv), ("m", MapEv),
                ("pad", ctypes.c_long * 24)]


work = tempfile.mkdtemp(prefix="startup-")
rfd, wfd = os.pipe()
xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(wfd), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                        pass_fds=(wfd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
os.close(wfd)
num = b""
while not num.endswith(b"\n"):
    c = os.read(rfd, 16)
    if not c:
        break
    num += c
display = ":" + num.decode().strip()
# One session bus for every start, as a desktop has: without one, Qt would launch a bus of its
# own for each.
bus = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"],
                     capture_output=True, text=True, check=True).stdout.split()
bus_address, bus_pid = bus[0], int(bus[1])

X = ctypes.CDLL("libX11.so.6"); D = ctypes.CDLL("libXdamage.so.1")
X.XOpenDisplay.restype = ctypes.c_void_p; X.XOpenDisplay.argtypes = [ctypes.c_char_p]
for f in ("XFlush", "XPending", "XConnectionNumber"):
    getattr(X, f).argtypes = [ctypes.c_void_p]
X.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
X.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
X.XDefaultRootWindow.restype = ctypes.c_ulong; X.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
X.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
D.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
D.XDamageCreate.restype = ctypes.c_ulong; D.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
handler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
X.XSetErrorHandler(handler)
dpy = X.XOpenDisplay(display.encode())
evbase, errbase = ctypes.c_int(), ctypes.c_int()
assert D.XDamageQueryExtension(dpy, ctypes.byref(evbase), ctypes.byref(errbase)), "no DAMAGE"
fd = X.XConnectionNumber(dpy)
X.XSelectInput(dpy, X.XDefaultRootWindow(dpy), SUBSTRUCTURE_NOTIFY_MASK)
X.XSync(dpy, 0)


def events(until):
    ev = XEvent()
    while True:
        while X.XPending(dpy):
            X.XNextEvent(dpy, ctypes.byref(ev))
            now = time.monotonic()
            if ev.type == evbase.value:
                yield now, "damage", ev.d.drawable
            elif ev.type == CREATE_NOTIFY:
                yield now, "create", (ev.c.window, ev.c.width, ev.c.height, ev.c.override_redirect)
            elif ev.type == MAP_NOTIFY:
                yield now, "map", ev.m.window
        left = until - time.monotonic()
        if left <= 0:
            return
        select.select([fd], [], [], left)


def cpu_ms(pid):
    total = 0
    for f in glob.glob("/proc/%d/task/*/schedstat" % pid):
        try:
            total += int(open(f).read().split()[0])
        except (OSError, ValueError, IndexError):
            pass
    return total / 1e6


def status_kib(pid, key):
    for line in open("/proc/%d/status" % pid):
        if line.startswith(key + ":"):
            return int(line.split()[1])
    return 0


def libs(pid):
    return len({l.split()[-1] for l in open("/proc/%d/maps" % pid) if ".so" in l.split()[-1]})


def run_once(command, n):
    home = os.path.join(work, "home%d" % n)
    runtime = os.path.join(work, "run%d" % n)
    os.makedirs(os.path.join(home, ".config", "Quillmere"))
    os.makedirs(runtime, mode=0o700)
    # The editor's window geometry in twips (15 a pixel at 96 dots an inch).
    with open(os.path.join(home, ".config", "Quillmere", "Quillmere.conf"), "w") as f:
        f.write("[Settings]\nMainLeft=0\nMainTop=0\nMainWidth=%d\nMainHeight=%d\n"
                % (a.width * 15, a.height * 15))
    env = {k: os.environ[k] for k in ("PATH", "USER", "SHELL") if k in os.environ}
    env.update(DISPLAY=display, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_STATE_HOME=os.path.join(home, ".local", "state"),
               XDG_RUNTIME_DIR=runtime, LANG="ja_JP.UTF-8", QT_QPA_PLATFORM="xcb",
               DBUS_SESSION_BUS_ADDRESS=bus_address)
    args = list(command)
    if a.page:
        page = os.path.join(work, "page%d.htm" % n)
        shutil.copyfile(a.page, page)
        args.append(page)
    for _ in events(time.monotonic()):  # nothing left over from the run before
        pass
    t0 = time.monotonic()
    proc = subprocess.Popen(args, env=env, cwd=work, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    tracked, mapped, t_map, t_paint, cpu = set(), None, None, None, None
    for t, kind, v in events(t0 + 30):
        if kind == "create":
            window, width, height, override = v
            if not override:
                D.XDamageCreate(dpy, window, 3)  # XDamageReportNonEmpty
                X.XFlush(dpy)
                tracked.add(window)
        elif kind == "map" and v in tracked and mapped is None:
            mapped, t_map = v, t
        elif kind == "damage" and v == mapped:
            t_paint, cpu = t, cpu_ms(proc.pid)
            break
    if t_paint is None:
        proc.kill(); proc.wait()
        return None
    # Quiet: half a second without a new frame.
    end = time.monotonic() + 10
    while time.monotonic() < end:
        if not list(events(time.monotonic() + 0.5)):
            break
    rss, hwm, nlibs = status_kib(proc.pid, "VmRSS"), status_kib(proc.pid, "VmHWM"), libs(proc.pid)
    proc.terminate()
    try:
        proc.wait(5)
    except subprocess.TimeoutExpired:
        proc.kill(); proc.wait()
    shutil.rmtree(home, ignore_errors=True)
    shutil.rmtree(runtime, ignore_errors=True)
    if a.log:
        with open(a.log, "a") as f:
            f.write("%s %d %.6f %.6f\n" % (command[0], proc.pid, t0, t_paint))
    return dict(map=(t_map - t0) * 1e3, paint=(t_paint - t0) * 1e3, cpu=cpu,
                rss=rss / 1024, hwm=hwm / 1024, libs=nlibs)


try:
    results = {name: [] for name, _ in progs}
    n = 0
    for r in range(a.rounds):
        order = progs if r % 2 == 0 else list(reversed(progs))
        for name, command in order:
            n += 1
            res = run_once(command, n)
            if res is None:
                print("%s: no window painted" % name, file=sys.stderr)
                continue
            results[name].append(res)
    keys = ("map", "paint", "cpu", "rss", "hwm", "libs")
    med = {name: {k: statistics.median(x[k] for x in rs) for k in keys} for name, rs in results.items() if rs}
    floor = progs[0][0]
    print("%d rounds, window %d x %d, page %s" % (a.rounds, a.width, a.height, a.page or "none"))
    print("%-14s %8s %8s %8s %8s %8s %5s   ratio paint / cpu / rss to %s" % (
        "program", "map ms", "paint ms", "cpu ms", "rss MiB", "peak MiB", "libs", floor))
    for name, _ in progs:
        if name not in med:
            continue
        m = med[name]
        print("%-14s %8.1f %8.1f %8.1f %8.1f %8.1f %5d   %.3f / %.3f / %.3f" % (
            name, m["map"], m["paint"], m["cpu"], m["rss"], m["hwm"], m["libs"],
            m["paint"] / med[floor]["paint"], m["cpu"] / med[floor]["cpu"], m["rss"] / med[floor]["rss"]))
finally:
    os.kill(bus_pid, 15)
    xvfb.terminate(); xvfb.wait()
    shutil.rmtree(work, ignore_errors=True)
