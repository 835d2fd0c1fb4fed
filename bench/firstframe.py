#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Time to the first frame and peak memory of whole programs, seen from outside.

  firstframe.py startup BUILD OUT.json    x3cos, the two reference windows,
                                          x3cos with its icon from the SVG and
                                          the peer programs, interleaved runs
  firstframe.py once OUT.json PROGRAM [ARGUMENT...]
                                          one run of any program, for a look

Runs on the X display in DISPLAY, which should have no window manager and no
other client drawing. As an X client of its own, it watches the whole screen
for damage (the Damage extension, on the root window, so that no drawing can
come before the watch starts), starts the program (the time is taken just
before posix_spawn), waits for its top-level window to map, and at every
damage after that reads the window's pixels (GetImage) and the program's peak
resident memory (VmHWM in /proc/PID/status). Once nothing has been drawn for
QUIET_SECONDS, the window's image is its painted frame; the first frame is the
first damage after which the window already showed exactly that image, and the
peak memory is VmHWM read at that damage. The sizes of the pictures in the
window's _NET_WM_ICON, the icon a window manager shows, are read last. The
program is then ended (SIGTERM, SIGKILL after a while) and reaped. A run that shows no window, draws nothing,
never stops drawing, or leaves before it is ended fails with a message.

Uses python3-xcffib from Debian, hence /usr/bin/python3.
"""

import io
import json
import os
import random
import select
import signal
import statistics
import struct
import sys
import time

import xcffib
import xcffib.damage
import xcffib.xproto
from xcffib import ffi

QUIET_SECONDS = 1.0    # nothing drawn for this long: the window is painted
# A run that is not painted by then fails; X3COS_FIRSTFRAME_CAP_SECONDS sets
# another (the self-check's programs may run under an emulator or a sanitizer).
CAP_SECONDS = float(os.environ.get("X3COS_FIRSTFRAME_CAP_SECONDS", "10"))
END_SECONDS = 3.0      # SIGTERM, then SIGKILL after this long
RUNS = 21
WARMUP = 3

INPUT_OUTPUT = xcffib.xproto.WindowClass.InputOutput


class RunFailed(Exception):
    pass


def hwm_kib(pid):
    """The process's peak resident memory (VmHWM) in KiB, or None once it is gone."""
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


class Screen:
    """One connection to the X server, watching the root window for new windows and damage."""

    def __init__(self):
        self.conn = xcffib.connect()
        self.root = self.conn.get_setup().roots[self.conn.pref_screen]
        self.damage_ext = self.conn(xcffib.damage.key)
        self.damage_ext.QueryVersion(1, 1).reply()
        self.conn.core.ChangeWindowAttributes(
            self.root.root, xcffib.xproto.CW.EventMask,
            [xcffib.xproto.EventMask.SubstructureNotify], is_checked=True).check()
        self.damage = self.conn.generate_id()
        self.damage_ext.Create(self.damage, self.root.root, xcffib.damage.ReportLevel.NonEmpty)
        self.fd = self.conn.get_file_descriptor()
        name = b"_NET_WM_ICON"
        self.net_wm_icon = self.conn.core.InternAtom(False, len(name), name).reply().atom
        self.settle()

    def sync(self):
        self.conn.core.GetInputFocus().reply()

    def settle(self):
        """Drops every event so far and clears the damage."""
        self.sync()
        while self.conn.poll_for_event() is not None:
            pass
        self.damage_ext.Subtract(self.damage, 0, 0)
        self.sync()
        while self.conn.poll_for_event() is not None:
            pass

    def next_event(self, timeout):
        """The next event, or None when none came within timeout seconds."""
        event = self.conn.poll_for_event()
        if event is not None or timeout <= 0:
            return event
        ready, _, _ = select.select([self.fd], [], [], timeout)
        return self.conn.poll_for_event() if ready else None

    def top_level(self, window):
        """(width, height) of a mapped InputOutput window, or None."""
        try:
            attributes = self.conn.core.GetWindowAttributes(window).reply()
            geometry = self.conn.core.GetGeometry(window).reply()
        except xcffib.xproto.BadWindow:
            return None
        if attributes._class != INPUT_OUTPUT or attributes.override_redirect:
            return None
        return geometry

    def wait_gone(self, window):
        """Waits (at most END_SECONDS) until the server has destroyed a window of a program that ended."""
        deadline = time.monotonic() + END_SECONDS
        while time.monotonic() < deadline:
            try:
                self.conn.core.GetWindowAttributes(window).reply()
            except xcffib.xproto.BadWindow:
                return
            time.sleep(0.005)

    def icon_sizes(self, window):
        """[width, height] of each picture in the window's _NET_WM_ICON, in their order, or None.

        The property is width, height, then width * height pixels, picture
        after picture, all CARDINAL; only the sizes are read."""
        sizes = []
        offset = 0  # in 32-bit units
        while True:
            try:
                reply = self.conn.core.GetProperty(False, window, self.net_wm_icon, xcffib.xproto.Atom.CARDINAL,
                                                   offset, 2).reply()
            except xcffib.xproto.BadWindow:
                return None
            if reply.format != 32 or reply.value_len != 2:
                return sizes
            width, height = struct.unpack("=II", reply.value.buf())
            sizes.append([width, height])
            if reply.bytes_after <= 4 * width * height:
                return sizes
            offset += 2 + width * height

    def image(self, window):
        """The window's pixels as they are on the screen now (the part of it on the screen), or None."""
        try:
            geometry = self.conn.core.GetGeometry(window).reply()
        except xcffib.xproto.BadWindow:
            return None
        # The window's inside starts past its border.
        x, y = geometry.x + geometry.border_width, geometry.y + geometry.border_width
        left, top = max(0, -x), max(0, -y)
        right = min(geometry.width, self.root.width_in_pixels - x)
        bottom = min(geometry.height, self.root.height_in_pixels - y)
        if right <= left or bottom <= top:
            return None
        # GetImage by hand: xcffib would turn the pixels into a list of
        # numbers, which takes milliseconds; the raw reply is enough.
        request = io.BytesIO()
        request.write(struct.pack("=xB2xIhhHHI", xcffib.xproto.ImageFormat.ZPixmap, window, left, top,
                                  right - left, bottom - top, 0xFFFFFFFF))
        cookie = self.conn.core.send_request(73, request, xcffib.xproto.GetImageCookie, is_checked=True)
        try:
            reply = self.conn.wait_for_reply(cookie.sequence)
        except (xcffib.xproto.BadMatch, xcffib.xproto.BadWindow, xcffib.xproto.BadDrawable):
            return None
        pixels = bytes(ffi.buffer(reply.cdata, reply.known_max))[32:]
        return (window, left, top, right - left, bottom - top, pixels)


def end(pid):
    """Ends the program (SIGTERM, then SIGKILL) and reaps it."""
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    deadline = time.monotonic() + END_SECONDS
    while time.monotonic() < deadline:
        done, _ = os.waitpid(pid, os.WNOHANG)
        if done:
            return
        time.sleep(0.01)
    os.kill(pid, signal.SIGKILL)
    os.waitpid(pid, 0)


def run_once(screen, argv, env, log):
    """One run of argv; a dict with the first frame's time (s) and memory (KiB), and how it went."""
    screen.settle()
    output = os.open(os.devnull, os.O_WRONLY)
    errors = os.open(log, os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o644)
    try:
        actions = [(os.POSIX_SPAWN_DUP2, output, 1), (os.POSIX_SPAWN_DUP2, errors, 2)]
        start = time.monotonic_ns()
        pid = os.posix_spawn(argv[0], argv, env, file_actions=actions)
    finally:
        os.close(output)
        os.close(errors)
    window = None     # the largest top-level window mapped so far
    area = 0
    windows = []      # every top-level window that mapped: (width, height)
    damages = []      # (ns after the start, VmHWM KiB, the window's image or None)
    try:
        last = None
        while True:
            now = time.monotonic_ns()
            if (now - start) / 1e9 > CAP_SECONDS:
                if window is None:
                    raise RunFailed(f"no window mapped within {CAP_SECONDS:g} s")
                if last is None:
                    raise RunFailed(f"its window showed nothing within {CAP_SECONDS:g} s")
                raise RunFailed(f"still drawing after {CAP_SECONDS:g} s")
            done, status = os.waitpid(pid, os.WNOHANG)
            if done:
                pid = None
                raise RunFailed(f"left by itself (status {status})")
            wait = 0.05
            if last is not None:
                wait = QUIET_SECONDS - (now - last) / 1e9
                if wait <= 0:
                    break
            event = screen.next_event(min(wait, 0.05))
            if isinstance(event, xcffib.damage.NotifyEvent):
                at = time.monotonic_ns()
                hwm = hwm_kib(pid)
                screen.damage_ext.Subtract(screen.damage, 0, 0)
                image = screen.image(window) if window is not None else None
                damages.append((at - start, hwm, image))
                if image is not None:
                    last = at
            elif isinstance(event, xcffib.xproto.MapNotifyEvent) and not event.override_redirect:
                geometry = screen.top_level(event.window)
                if geometry is not None:
                    windows.append((geometry.width, geometry.height))
                    if geometry.width * geometry.height > area:
                        window, area = event.window, geometry.width * geometry.height
                        last = None
        final = screen.image(window)
        end_hwm = hwm_kib(pid)
        if final is None:
            raise RunFailed("its window went away")
        icon_sizes = screen.icon_sizes(window)
    finally:
        if pid is not None:
            end(pid)
        if window is not None:
            screen.wait_gone(window)
    first = next((i for i, d in enumerate(damages) if d[2] == final), None)
    if first is None:
        raise RunFailed("its window changed after the last damage")
    return {"seconds": damages[first][0] / 1e9, "hwm_kib": damages[first][1], "end_hwm_kib": end_hwm,
            "damages": len(damages), "first_frame_damage": first, "window": list(final[3:5]),
            "windows": windows, "icon_sizes": icon_sizes,
            "damage_seconds": [d[0] / 1e9 for d in damages]}


def startup(build, out):
    """Interleaved runs of every program: WARMUP rounds, then RUNS rounds, each in a random order."""
    if "DBUS_SESSION_BUS_ADDRESS" not in os.environ:
        sys.exit("firstframe.py startup runs inside a D-Bus session (dbus-run-session), as a desktop's programs do")
    folder = os.path.dirname(os.path.abspath(out))
    home = os.path.join(folder, "home")
    os.makedirs(home, exist_ok=True)
    env = {k: v for k, v in os.environ.items()
           if k not in ("QT_QPA_PLATFORM", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME")}
    env["HOME"] = home
    if "XDG_RUNTIME_DIR" not in env:
        env["XDG_RUNTIME_DIR"] = os.path.join(folder, "runtime")
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
    programs = {"x3cos": [os.path.join(build, "app", "x3cos")],
                "minimal": [os.path.join(build, "bench", "start_minimal"), "--stay-open"],
                "text": [os.path.join(build, "bench", "start_text"), "--stay-open"],
                "svgicon": [os.path.join(build, "bench", "start_svgicon"), "--stay-open"],
                "galculator": ["/usr/bin/galculator"],
                "kmplot": ["/usr/bin/kmplot"]}
    log = os.path.splitext(out)[0] + ".log"
    screen = Screen()
    runs = {name: [] for name in programs}
    order = random.Random(1)
    for round_ in range(WARMUP + RUNS):
        names = list(programs)
        order.shuffle(names)
        for name in names:
            try:
                result = run_once(screen, programs[name], env, log)
            except RunFailed as failure:
                sys.exit(f"{' '.join(programs[name])}: {failure}; see {log}")
            if round_ >= WARMUP:
                runs[name].append(result)
    summary = {"runs": RUNS, "warmup_rounds": WARMUP, "quiet_seconds": QUIET_SECONDS, "programs": {}}
    for name, results in runs.items():
        icons = [r["icon_sizes"] for r in results]
        summary["programs"][name] = {
            "command": programs[name],
            "median_seconds": statistics.median(r["seconds"] for r in results),
            "median_hwm_kib": statistics.median(r["hwm_kib"] for r in results),
            "median_end_hwm_kib": statistics.median(r["end_hwm_kib"] for r in results),
            # Every different _NET_WM_ICON seen (one, unless it changed from run to run).
            "icon_sizes": [sizes for i, sizes in enumerate(icons) if sizes not in icons[:i]],
            "runs": results}
    with open(out, "w") as f:
        json.dump(summary, f, indent=1)


def main(argv):
    if len(argv) >= 4 and argv[1] == "once":
        screen = Screen()
        out = argv[2]
        log = os.path.splitext(out)[0] + ".log"
        try:
            result = run_once(screen, argv[3:], dict(os.environ), log)
        except RunFailed as failure:
            sys.exit(f"{' '.join(argv[3:])}: {failure}; see {log}")
        with open(out, "w") as f:
            json.dump(result, f, indent=1)
        print(json.dumps(result))
    elif len(argv) == 4 and argv[1] == "startup":
        startup(argv[2], argv[3])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
