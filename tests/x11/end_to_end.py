"""Drives the real program with xdotool and reads its windows through AT-SPI.

Run by end_to_end_test.sh inside a private X server, window manager and session bus.
"""
import os
import subprocess
import sys
import time

import pyatspi

FULL_TITLE = "結果表示\u3000最大数 ＝ 100\u3000抜き取り数 ＝ 10\u3000抜き取り {} 個目"
R3 = "検査数以上の抜き取り数を指定することは出来ません"


def wait_for(what, probe, timeout=10.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            value = probe()
        except Exception:  # the tree changes under us while windows open and close
            value = None
        if value:
            return value
        time.sleep(0.1)
    raise AssertionError("timed out waiting for " + what)


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def keys(*names):
    subprocess.run(["xdotool", "key", "--delay", "40", *names], check=True)


def descendants(accessible):
    for child in accessible:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def find(accessible, role, name=None):
    for node in descendants(accessible):
        if node.getRoleName() == role and (name is None or node.name == name):
            return node
    return None


def text_of(field):
    return field.queryText().getText(0, -1)


def has_state(accessible, state):
    return accessible.getState().contains(state)


def main(program):
    desktop = pyatspi.Registry.getDesktop(0)
    process = subprocess.Popen([program], cwd=os.path.dirname(program))
    try:
        app = wait_for("the program on the bus",
                       lambda: next((a for a in desktop if a and a.name == "tolbek"), None))
        main_frame = wait_for("the input window", lambda: find(app, "frame", "Kivomar Ver1.8"))
        lot = find(main_frame, "text", "最大数")
        sample = find(main_frame, "text", "抜き取り数")
        run = find(main_frame, "push button", "乱\u3000数\u3000発\u3000生")
        wait_for("focus in the lot size", lambda: has_state(lot, pyatspi.STATE_FOCUSED))
        check(not has_state(run, pyatspi.STATE_ENABLED), "the run button starts enabled")
        status_bar = find(main_frame, "status bar")
        names = [panel.name for panel in status_bar]
        check(names == ["日付", "時刻", "Caps Lock", "Num Lock", "ステータス"],
              "status panels are named %s" % names)
        check(find(main_frame, "progress bar", "進行状況") is not None, "progress bar unnamed")

        # A whole run from the keyboard.
        keys("1", "0", "0", "Return", "1", "0")
        wait_for("the run button enabled", lambda: has_state(run, pyatspi.STATE_ENABLED))
        keys("Return")
        result = wait_for("the result window", lambda: find(app, "dialog", FULL_TITLE.format(1)))
        grid = find(result, "table").queryTable()
        numbers = [int(grid.getAccessibleAt(0, column).name) for column in range(10)]
        check(numbers == sorted(set(numbers)) and 1 <= numbers[0] and numbers[-1] <= 100,
              "row 0 is not ten ascending numbers: %s" % numbers)
        check(grid.getAccessibleAt(1, 0).name == "", "row 1 is not empty")
        check(grid.getAccessibleAt(0, 9).description == "抜き取り 10 個目",
              "cell (0, 9) is described as %r" % grid.getAccessibleAt(0, 9).description)
        check(text_of(lot) == "100" and text_of(sample) == "10", "fields lost their texts")

        keys("ctrl+a", "ctrl+c")
        copied = wait_for("the clipboard", lambda: subprocess.run(
            ["xclip", "-o", "-selection", "clipboard"], capture_output=True, text=True).stdout)
        check(copied == "\t".join(map(str, numbers)) + "\n", "clipboard holds %r" % copied)

        keys("Right")
        wait_for("the second ordinal", lambda: find(app, "dialog", FULL_TITLE.format(2)))
        keys("Escape")
        wait_for("the result window to close", lambda: find(app, "dialog") is None)
        wait_for("the cleared main window",
                 lambda: text_of(lot) == "" and text_of(sample) == ""
                 and not has_state(run, pyatspi.STATE_ENABLED)
                 and has_state(lot, pyatspi.STATE_FOCUSED))

        # A rejected run: the box, then the clear command.
        keys("1", "0", "Return", "1", "0", "Return")
        box = wait_for("the rejection box", lambda: find(app, "alert", "エラー")
                       or find(app, "dialog", "エラー"))
        check(find(box, "label", R3) is not None, "the box does not say why")
        keys("Return")
        wait_for("the box to close and the fields to clear",
                 lambda: find(app, "alert") is None and find(app, "dialog") is None
                 and text_of(lot) == "" and text_of(sample) == ""
                 and has_state(lot, pyatspi.STATE_FOCUSED))

        keys("alt+q")
        check(process.wait(timeout=10) == 0, "the program did not end cleanly")
        print("end to end: run, copy, close and rejection all as a person sees them")
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()


if __name__ == "__main__":
    main(sys.argv[1])
