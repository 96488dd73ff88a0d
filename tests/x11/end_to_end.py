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


def wait_for(what, probe, timeout=10.0, seen=None):
    """`probe`'s first true value; on a timeout, `seen` says what there was instead."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            value = probe()
        except Exception:  # the tree changes under us while windows open and close
            value = None
        if value:
            return value
        time.sleep(0.1)
    raise AssertionError("timed out waiting for " + what + (": " + seen() if seen else ""))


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
        # A label's own line breaks (between phrases) are not part of what it says.
        if node.getRoleName() == role and (name is None or node.name.replace("\n", "") == name):
            return node
    return None


def open_plan_window(app):
    """The sampling plan window, once its lot size has the focus that keys go to."""
    keys("alt+p")
    helper = wait_for("the sampling plan window", lambda: find(app, "dialog", "抜取方式（JIS Z 9015-1）"))
    wait_for("the plan window's focus", lambda: has_state(find(helper, "text", "ロットの大きさ"),
                                                          pyatspi.STATE_FOCUSED))
    return helper


def labels(window):
    return " | ".join(node.name for node in descendants(window) if node.getRoleName() == "label")


def no_dialog(app):
    """No dialog is showing: the result window stays in the tree, hidden, between runs."""
    return not any(node is not None and node.getRoleName() in ("dialog", "alert")
                   and has_state(node, pyatspi.STATE_SHOWING) for node in app)


def text_of(field):
    return field.queryText().getText(0, -1)


def has_state(accessible, state):
    return accessible.getState().contains(state)


def set_clipboard(text):
    subprocess.run(["xclip", "-selection", "clipboard"], input=text, text=True, check=True)


def close_box(app, title, message):
    box = wait_for("the box " + title, lambda: find(app, "alert", title) or find(app, "dialog", title))
    check(find(box, "label", message) is not None, "the box %s does not say %r" % (title, message))
    keys("Return")
    wait_for("the box to close", lambda: no_dialog(app))


def store_query(sql):
    """A row of the store, read with the sqlite3 tool: read-only, so that it never makes a store
    that is not there yet, and waiting its turn behind a commit being written, not failing busy."""
    store = os.path.join(os.environ["XDG_DATA_HOME"], "tolbek", "records.sqlite3")
    return subprocess.run(["sqlite3", "-readonly", "-cmd", ".timeout 10000", store, sql],
                          capture_output=True, text=True, check=True).stdout.strip()


def newest_record():
    """The newest record's number and sample."""
    number, sample = store_query("SELECT number, sample FROM draws ORDER BY number DESC LIMIT 1").split("|")
    return int(number), [int(n) for n in sample.split()]


def main(program, command_line_draw):
    desktop = pyatspi.Registry.getDesktop(0)
    # A help opener that finds no viewer, as on a desktop without a text editor.
    opener_dir = os.path.join(os.environ["XDG_RUNTIME_DIR"], "bin")
    os.makedirs(opener_dir)
    with open(os.path.join(opener_dir, "xdg-open"), "w") as opener:
        opener.write("#!/bin/sh\nexit 3\n")
    os.chmod(os.path.join(opener_dir, "xdg-open"), 0o755)
    environment = dict(os.environ, PATH=opener_dir + ":" + os.environ["PATH"])
    lock = os.path.join(os.environ["XDG_DATA_HOME"], "tolbek", "tolbek.lock")
    process = subprocess.Popen([program], cwd=os.path.dirname(program), env=environment)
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
        check(os.path.exists(lock), "no lock while the program runs")

        # Caps Lock: the panel follows the key at once, told by the X server, not by polling.
        caps = find(status_bar, "label", "Caps Lock")
        lit = has_state(caps, pyatspi.STATE_ENABLED)
        keys("Caps_Lock")
        wait_for("the Caps Lock panel to follow the key", lambda: has_state(caps, pyatspi.STATE_ENABLED) != lit)
        keys("Caps_Lock")
        wait_for("the Caps Lock panel to follow the key back", lambda: has_state(caps, pyatspi.STATE_ENABLED) == lit)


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
        # The commit follows the window's first paint: its record is waited for, not assumed.
        wait_for("the draw recorded", lambda: newest_record()[0] == 1)
        check(newest_record() == (1, numbers), "the record holds %s, the grid %s" % (newest_record(), numbers))

        keys("ctrl+a", "ctrl+c")
        copied = wait_for("the clipboard", lambda: subprocess.run(
            ["xclip", "-o", "-selection", "clipboard"], capture_output=True, text=True).stdout)
        check(copied == "\t".join(map(str, numbers)) + "\n", "clipboard holds %r" % copied)

        keys("Right")
        wait_for("the second ordinal", lambda: find(app, "dialog", FULL_TITLE.format(2)))
        keys("Escape")
        wait_for("the result window to close", lambda: no_dialog(app))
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
                 lambda: no_dialog(app)
                 and text_of(lot) == "" and text_of(sample) == ""
                 and has_state(lot, pyatspi.STATE_FOCUSED))

        # Enter on the focused run button runs, as Space does; twenty command-line draws at
        # once record beside it.
        keys("5", "0", "Return", "5", "Tab")
        others = [subprocess.Popen([command_line_draw, "1000", "30"], stdout=subprocess.DEVNULL)
                  for _ in range(20)]
        keys("Return")
        wait_for("the result window from the button",
                 lambda: find(app, "dialog", "結果表示\u3000最大数 ＝ 50\u3000抜き取り数 ＝ 5\u3000抜き取り 1 個目"))
        keys("Escape")
        wait_for("the cleared main window", lambda: text_of(lot) == "" and has_state(lot, pyatspi.STATE_FOCUSED))

        check(all(other.wait(timeout=60) == 0 for other in others), "a command-line draw failed")
        listed = subprocess.run([command_line_draw, "--list"], capture_output=True, text=True,
                                check=True).stdout.splitlines()
        check(sorted(int(line.split("\t")[0]) for line in listed) == list(range(1, 23)),
              "22 draws are not numbered 1 to 22: %s" % listed)
        check(sum(line.split("\t")[4] == "入力画面" for line in listed) == 2, "not two draws of the window")
        check(subprocess.run([command_line_draw, "--verify"], capture_output=True).returncode == 0,
              "the chain does not hold after draws at once")

        # The history window lists them all, newest first.
        keys("alt+r")
        history = wait_for("the history window", lambda: next(
            (d for d in descendants(app) if d.getRoleName() == "dialog" and d.name.startswith("履歴")), None))
        # The chain's state is the label's own text, which a screen reader reads.
        wait_for("the chain checked",
                 lambda: find(history, "label", "全 22 件の記録（抽出 22 件）が元のままです（改変・削除・入れ替えなし）"))
        keys("Escape")
        wait_for("the history window to close", lambda: no_dialog(app))

        # How many to draw, from the sampling plan window: its n goes into the field, one more
        # Enter runs the draw, and the record carries the plan.
        keys("5", "0", "0")
        helper = open_plan_window(app)
        keys("Tab", "Tab", "1")  # to the AQL list, and its first entry that starts with 1: 1.0
        wait_for("the plan's answer", lambda: find(helper, "label", "ロット 500 個、検査水準 II、AQL 1.0 → "
                                                  "サンプル文字 H、50 個を抜き取り、不良 1 個まで合格（2 個で不合格）"))
        keys("alt+n")  # the lot number and item go with the plan into the record
        subprocess.run(["xdotool", "type", "--delay", "40", "L-7"], check=True)
        keys("alt+i")
        subprocess.run(["xdotool", "type", "--delay", "40", "A-100"], check=True)
        keys("Return")
        wait_for("the sample count from the plan",
                 lambda: text_of(sample) == "50" and has_state(sample, pyatspi.STATE_FOCUSED))
        keys("Return")
        result = wait_for("the result window of the plan's draw",
                          lambda: find(app, "dialog", "結果表示\u3000最大数 ＝ 500\u3000抜き取り数 ＝ 50\u3000抜き取り 1 個目"))
        plan_of_newest = ("SELECT plan_level, plan_aql, plan_letter, plan_ac, plan_re, lot "
                          "FROM draws ORDER BY number DESC LIMIT 1")
        try:
            wait_for("the plan's draw recorded", lambda: store_query(plan_of_newest) == "II|1.0|H|1|2|L-7")
        except AssertionError:
            check(False, "the plan's draw is recorded with plan and lot %r" % store_query(plan_of_newest))
        number, drawn = newest_record()

        # Its inspection: two items marked, the verdict read as the inspector sees it, recorded.
        keys("ctrl+e")
        inspection = wait_for("the inspection result window",
                              lambda: find(app, "dialog", "検査結果\u3000記録 %d（500 個から 50 個）" % number))
        keys("space", "Right", "space")
        wait_for("the verdict of two marked", lambda: find(
            inspection, "label", "不適合品数 2 個\u3000判定 不合格（Ac 1、Re 2）"))
        keys("alt+r")
        wait_for("the inspection window to close", lambda: find(app, "dialog", "検査結果\u3000記録 %d（500 個から 50 個）" % number) is None)
        shown = subprocess.run([command_line_draw, "--show", str(number)], capture_output=True, text=True,
                               check=True).stdout
        check("\t%d %d\t不合格\t" % (drawn[0], drawn[1]) in shown, "the result is not recorded: %s" % shown)

        # The sheet saved as PDF from the result window, read back: the lot, the filled-in verdict.
        sheet = os.path.join(os.environ["XDG_RUNTIME_DIR"], "sheet.pdf")
        keys("ctrl+s")
        wait_for("the save dialog", lambda: find(app, "dialog", "保存"))
        time.sleep(0.3)
        keys("ctrl+a")
        subprocess.run(["xdotool", "type", "--delay", "20", sheet], check=True)
        keys("Return")
        wait_for("the sheet written", lambda: os.path.exists(sheet) and os.path.getsize(sheet) > 0)
        text = " ".join(subprocess.run(["pdftotext", sheet, "-"], capture_output=True, text=True,
                                       check=True).stdout.split())
        for line in ("ロット番号：L-7", "不適合品数 2 個", "判定 不合格（Ac 1、Re 2）"):
            check(line in text, "the saved sheet lacks %r: %s" % (line, text))
        check("1/1" in text.replace(" ", ""), "the saved sheet is not one page: %s" % text)
        keys("Escape")
        wait_for("the cleared main window", lambda: text_of(lot) == "" and has_state(lot, pyatspi.STATE_FOCUSED))

        # Four more lots of A-100 from the command line, the last rejected: two of five are not
        # accepted, and the plan window offers the series' tightened plan.
        for count in ("0", "0", "0", "2"):
            subprocess.run([command_line_draw, "--level", "II", "--aql", "1.0", "--item", "A-100", "500"],
                           capture_output=True, check=True)
            newest = subprocess.run([command_line_draw, "--list", "1"], capture_output=True, text=True,
                                    check=True).stdout.split("\t")[0]
            subprocess.run([command_line_draw, "--result", newest, "--count", count],
                           capture_output=True, check=True)
        # The next lot opens with the last lot's 品目 and plan, whose series it reads at once.
        keys("5", "0", "0")
        helper = open_plan_window(app)
        wait_for("the series' state", lambda: find(
            helper, "label", "品目 A-100：きつい検査（直近 5 ロット中 2 ロットが不合格）。なみ検査に戻るまで、"
            "あと 5 ロット連続で合格が必要（不合格があと 5 ロットで検査停止）"), seen=lambda: labels(helper))
        wait_for("the tightened plan", lambda: find(
            helper, "label", "ロット 500 個、検査水準 II、AQL 1.0 → サンプル文字 J（表の矢印により H から J へ）、"
            "80 個を抜き取り、不良 1 個まで合格（2 個で不合格）"))
        keys("Escape")
        wait_for("the plan window to close", lambda: no_dialog(app))
        keys("ctrl+a", "BackSpace")
        wait_for("the cleared main window", lambda: text_of(lot) == "" and has_state(lot, pyatspi.STATE_FOCUSED))

        # A pasted spreadsheet cell brings a line break, which counts as a blank.
        set_clipboard("12\n")
        keys("ctrl+v", "Return", "3", "Return")
        wait_for("the result window from a pasted cell",
                 lambda: find(app, "dialog", "結果表示\u3000最大数 ＝ 12\u3000抜き取り数 ＝ 3\u3000抜き取り 1 個目"))
        keys("Escape")
        wait_for("the cleared main window", lambda: text_of(lot) == "" and has_state(lot, pyatspi.STATE_FOCUSED))

        # Text past Qt's default limit of 32767 characters is kept whole, so the letter at its end
        # makes it not a number.
        set_clipboard("5" + " " * 40000 + "a")
        keys("ctrl+v")
        wait_for("the long text in the field", lambda: lot.queryText().characterCount == 40002)
        keys("Return", "1", "Return")
        close_box(app, "エラー", "不正な値を入力しました。すべての項目に数字（正の整数）を入力してください")
        wait_for("the cleared main window", lambda: text_of(lot) == "" and has_state(lot, pyatspi.STATE_FOCUSED))

        # Help that no viewer can show is shown by the tool itself.
        keys("alt+h")
        help_window = wait_for("the help window", lambda: find(app, "dialog", "ヘルプ - Help.txt"))
        help_text = find(help_window, "text", "ヘルプ")
        check(help_text is not None and "抜き取り検査" in text_of(help_text),
              "the help window does not show Help.txt")
        # Qt's own texts are Japanese: the standard button reads 閉じる, not Close.
        check(find(help_window, "push button", "閉じる") is not None,
              "Qt's own texts are not Japanese: %s" % [b.name for b in descendants(help_window)
                                                       if b.getRoleName() == "push button"])
        keys("Escape")
        wait_for("the help window to close", lambda: no_dialog(app))

        keys("alt+q")
        check(process.wait(timeout=10) == 0, "the program did not end cleanly")
        check(not os.path.exists(lock), "the lock is left after the program ended")
        print("end to end: run and its record, copy, close, rejection, Japanese menus, Enter on a "
              "button, twenty command-line draws beside the window, history, a sampling plan and a lot "
              "into a draw, its inspection, verdict and saved sheet, a series tightened by its fifth lot, pasted cells, long "
              "text, help without a viewer and the lock all as a person sees them")
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
