#!/usr/bin/env python3
"""Times one program launch to its first visible window on the X display.

time_to_window.py [--poll-ms MS] [--timeout S] [--memory-after S] NAME -- COMMAND...

Starts COMMAND and polls the display named by $DISPLAY every MS milliseconds
(default 1) for a viewable top-level window titled NAME that belongs to the
started process (its _NET_WM_PID). Prints one line of key=value pairs: ms (the
time from the launch to the poll that saw the window), cpu_ms (the processor
time the process's own threads had used by then, from /proc/PID/task/*/
schedstat: its own work, without the servers it waited for), pid, size; with
--memory-after also the process's memory figures from /proc/PID/smaps_rollup
read S seconds after the window showed (in KiB). Then asks the window to close
(WM_DELETE_WINDOW, as a window manager's close button does), waits for the
process and kills it if it has not ended after five seconds. Exit status 1
when no such window shows within the time-out.
"""
import argparse
import ctypes
import ctypes.util
import os
import signal
import subprocess
import sys
import time

xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
Window = ctypes.c_ulong
Atom = ctypes.c_ulong


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int), ("depth", ctypes.c_int),
                ("visual", ctypes.c_void_p), ("root", Window), ("c_class", ctypes.c_int),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", Window), ("message_type", Atom),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5),
                ("pad", ctypes.c_long * 12)]  # XEvent is 24 longs


IS_VIEWABLE = 2
CLIENT_MESSAGE = 33
ANY_PROPERTY_TYPE = 0

xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XDefaultRootWindow.restype = Window
xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
xlib.XInternAtom.restype = Atom
xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
xlib.XQueryTree.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(Window), ctypes.POINTER(Window),
                            ctypes.POINTER(ctypes.POINTER(Window)), ctypes.POINTER(ctypes.c_uint)]
xlib.XGetWindowAttributes.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(XWindowAttributes)]
xlib.XGetWindowProperty.argtypes = [
    ctypes.c_void_p, Window, Atom, ctypes.c_long, ctypes.c_long, ctypes.c_int, Atom,
    ctypes.POINTER(Atom), ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
    ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
xlib.XFree.argtypes = [ctypes.c_void_p]
xlib.XSendEvent.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_long,
                            ctypes.POINTER(XClientMessageEvent)]
xlib.XFlush.argtypes = [ctypes.c_void_p]
xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
# A window that goes away between the listing and a query is not an error here.
ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
xlib.XSetErrorHandler(ERROR_HANDLER)


class Display:
    def __init__(self):
        self.handle = xlib.XOpenDisplay(None)
        if not self.handle:
            sys.exit("time_to_window: cannot open display %r" % os.environ.get("DISPLAY"))
        self.root = xlib.XDefaultRootWindow(self.handle)
        self.atoms = {name: xlib.XInternAtom(self.handle, name.encode(), 0)
                      for name in ("_NET_WM_PID", "_NET_WM_NAME", "WM_NAME", "WM_PROTOCOLS",
                                   "WM_DELETE_WINDOW")}

    def property(self, window, name):
        """The raw bytes (format 8) or items (format 32) of a window property."""
        actual_type, actual_format = Atom(), ctypes.c_int()
        count, after, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        status = xlib.XGetWindowProperty(self.handle, window, self.atoms[name], 0, 1024, 0,
                                         ANY_PROPERTY_TYPE, ctypes.byref(actual_type),
                                         ctypes.byref(actual_format), ctypes.byref(count),
                                         ctypes.byref(after), ctypes.byref(data))
        if status != 0 or not data.value:
            return None
        try:
            if actual_format.value == 8:
                return ctypes.string_at(data.value, count.value)
            if actual_format.value == 32:
                return list(ctypes.cast(data.value, ctypes.POINTER(ctypes.c_ulong))[:count.value])
            return None
        finally:
            xlib.XFree(data)

    def top_level_windows(self):
        root, parent = Window(), Window()
        children, count = ctypes.POINTER(Window)(), ctypes.c_uint()
        if not xlib.XQueryTree(self.handle, self.root, ctypes.byref(root), ctypes.byref(parent),
                               ctypes.byref(children), ctypes.byref(count)):
            return []
        try:
            return children[:count.value]
        finally:
            if children:
                xlib.XFree(children)

    def find_viewable(self, pid, name):
        """(window, width, height) of a viewable window of pid titled name."""
        attributes = XWindowAttributes()
        for window in self.top_level_windows():
            if not xlib.XGetWindowAttributes(self.handle, window, ctypes.byref(attributes)):
                continue
            if attributes.map_state != IS_VIEWABLE:
                continue
            if self.property(window, "_NET_WM_PID") != [pid]:
                continue
            title = self.property(window, "_NET_WM_NAME") or self.property(window, "WM_NAME")
            if title is not None and title.decode("utf-8", "replace") == name:
                return window, attributes.width, attributes.height
        return None

    def close(self, window):
        event = XClientMessageEvent()
        event.type = CLIENT_MESSAGE
        event.window = window
        event.message_type = self.atoms["WM_PROTOCOLS"]
        event.format = 32
        event.data[0] = self.atoms["WM_DELETE_WINDOW"]
        xlib.XSendEvent(self.handle, window, 0, 0, ctypes.byref(event))
        xlib.XFlush(self.handle)


def cpu_milliseconds(pid):
    """Processor time of all threads of a process so far, in milliseconds."""
    total = 0
    task_folder = "/proc/%d/task" % pid
    for task in os.listdir(task_folder):
        try:
            with open("%s/%s/schedstat" % (task_folder, task)) as schedstat:
                total += int(schedstat.read().split()[0])
        except (OSError, ValueError, IndexError):
            pass  # a thread that ended meanwhile
    return total / 1e6


def memory_figures(pid):
    """Rss, Pss, Private_Clean and Private_Dirty of a process, in KiB."""
    figures = {}
    with open("/proc/%d/smaps_rollup" % pid) as rollup:
        for line in rollup:
            key, _, value = line.partition(":")
            if key in ("Rss", "Pss", "Private_Clean", "Private_Dirty"):
                figures[key.lower()] = int(value.split()[0])
    return figures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--poll-ms", type=float, default=1.0)
    parser.add_argument("--timeout", type=float, default=60.0)
    parser.add_argument("--memory-after", type=float, default=None)
    parser.add_argument("name")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command

    display = Display()
    interval = args.poll_ms / 1000.0
    with open(os.devnull, "rb") as nothing:
        start = time.perf_counter()
        process = subprocess.Popen(command, stdin=nothing)
        found = None
        deadline = start + args.timeout
        next_poll = start
        while found is None and time.perf_counter() < deadline and process.poll() is None:
            found = display.find_viewable(process.pid, args.name)
            if found is not None:
                cpu = cpu_milliseconds(process.pid)
            else:
                next_poll += interval
                pause = next_poll - time.perf_counter()
                if pause > 0:
                    time.sleep(pause)
        elapsed = (time.perf_counter() - start) * 1000.0

    result = 0
    if found is None:
        print("time_to_window: no visible window %r from %s" % (args.name, command), file=sys.stderr)
        result = 1
    else:
        window, width, height = found
        line = "ms=%.2f cpu_ms=%.2f pid=%d size=%dx%d" % (elapsed, cpu, process.pid, width, height)
        if args.memory_after is not None:
            time.sleep(args.memory_after)
            line += "".join(" %s=%d" % item for item in memory_figures(process.pid).items())
        print(line, flush=True)
        display.close(window)
    try:
        process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        process.send_signal(signal.SIGKILL)
        process.wait()
    return result


if __name__ == "__main__":
    sys.exit(main())
