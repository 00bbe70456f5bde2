#!/usr/bin/env python3
"""The game in a real X window: once a won level's progress is committed (in SQLite's log, not
yet in the store's own file), hiding the window must get it into the file within moments, with
the game still running and never closed.

  pause_flush_under_xvfb.py TANDREL_EXECUTABLE ASSETS_FOLDER
"""

import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

STORE = "preferences.sqlite3"


def fail(message, log_path=None):
    print(f"pause_flush_under_xvfb: {message}", file=sys.stderr)
    if log_path and os.path.exists(log_path):
        with open(log_path, errors="replace") as f:
            lines = [line for line in f if not line.startswith("ALSA lib")]
        sys.stderr.write("--- game log ---\n" + "".join(lines))
    sys.exit(1)


def read_level(work, data, with_log):
    """CurrentLevel as a fresh process would find it: from a copy of the store, with or
    without its log beside it (a copy without the log reads the store's own file only)."""
    copy = os.path.join(work, "copy")
    shutil.rmtree(copy, ignore_errors=True)
    os.makedirs(copy)
    for suffix in ("", "-wal") if with_log else ("",):
        source = os.path.join(data, STORE + suffix)
        if os.path.exists(source):
            shutil.copyfile(source, os.path.join(copy, STORE + suffix))
    try:
        db = sqlite3.connect(os.path.join(copy, STORE))
        try:
            row = db.execute("SELECT value FROM preferences WHERE key = 'CurrentLevel'").fetchone()
        finally:
            db.close()
    except sqlite3.DatabaseError:
        return None
    return row[0] if row else None


def wait_for(condition, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.05)
    return condition()


def main():
    exe, assets = sys.argv[1], sys.argv[2]
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            fail(f"'{tool}' is missing (tools/packages.txt lists the packages)")
    work = tempfile.mkdtemp(prefix="pause-flush-")
    data = os.path.join(work, "data")
    log_path = os.path.join(work, "game.log")
    xvfb = game = None
    try:
        read_fd, write_fd = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "720x1280x24", "-nolisten", "tcp"],
                                pass_fds=(write_fd,), stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as f:
            display = f.readline().strip()
        if not display:
            fail("Xvfb did not start")
        env = dict(os.environ, DISPLAY=f":{display}", SDL_VIDEODRIVER="x11")
        with open(log_path, "w") as log:
            # A scripted swipe wins the first level: its progress is one commit to the log.
            game = subprocess.Popen([exe, "--level", "0", "--data-dir", data, "--assets", assets, "--swipes", "R"],
                                    env=env, stdout=subprocess.DEVNULL, stderr=log)
        if not wait_for(lambda: read_level(work, data, with_log=True) == 1, 60):
            fail("the won level was never committed", log_path)
        if game.poll() is not None:
            fail("the game ended early", log_path)
        # Without a pause nothing copies so short a log into the file while the game runs.
        if read_level(work, data, with_log=False) == 1:
            fail("the store's file held the win before any pause; the check below would prove nothing", log_path)
        window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Tandrel$"], env=env,
                                capture_output=True, text=True, timeout=60).stdout.split()
        if not window:
            fail("no game window", log_path)
        # With no window manager on the screen, hiding is unmapping: the game hears it as hidden.
        subprocess.run(["xdotool", "windowunmap", window[0]], env=env, check=True, timeout=30)
        if not wait_for(lambda: read_level(work, data, with_log=False) == 1, 5):
            fail("hiding the window did not get the win into the store's file", log_path)
        if game.poll() is not None:
            fail("the game ended; the file may have been written by its close", log_path)
        print("pause_flush_under_xvfb: the win reached the store's file on the pause")
    finally:
        if game and game.poll() is None:
            game.kill()
            game.wait()
        if xvfb:
            xvfb.terminate()
            xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
