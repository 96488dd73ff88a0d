#!/usr/bin/env bash
# The Windows installer as a user meets it, under Wine in an X server of its own: installed
# silently, the program started from the folder its shortcut starts it in, a draw made, a second
# copy refused, and uninstalled silently (refused while the program runs), leaving the records. Run by scripts/windows.sh, with its WINEPREFIX.
#   installer_test.sh INSTALLER VERSION
source "$(dirname "$0")/../x11/x11_session.sh"
installer=$1
version=$2
wine=/usr/lib/wine/wine64
user_folder="$WINEPREFIX/drive_c/users/$(id -un)"
program_folder="$user_folder/AppData/Local/Programs/Tolbek"
records="$user_folder/AppData/Local/tolbek/records.sqlite3"
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tolbek'
start_x_server

# The id of a visible window whose title is `title`, waiting up to half a minute.
window_named() {
    local title=$1
    for _ in $(seq 300); do
        local id
        id=$(xdotool search --all --onlyvisible --name "^${title}\$" 2>/dev/null | head -n1 || true)
        [[ -n "$id" ]] && { echo "$id"; return 0; }
        sleep 0.1
    done
    fail "no window '$title'"
}

rm -rf "$program_folder"
"$wine" "$installer" /S || fail "the silent install failed with $?"
for file in tolbek.exe tolbek-draw.exe Help.txt qt.conf Qt6Core.dll Qt6Widgets.dll sqlite3.dll \
    libpq.dll libstdc++-6.dll plugins/platforms/qwindows.dll plugins/sqldrivers/qsqlite.dll \
    plugins/sqldrivers/qsqlpsql.dll translations/qtbase_ja.qm fonts/ipagp.ttf uninstall.exe; do
    [[ -f "$program_folder/$file" ]] || fail "the installer did not install $file"
done
[[ -f "$user_folder/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Tolbek.lnk" ]] ||
    fail "no Start menu entry"
"$wine" reg query "$uninstall_key" /v DisplayVersion 2>/dev/null | grep -q "$version" ||
    fail "no entry in the list of installed programs"

# Started in its own folder, as the shortcut starts it; a draw of 10 from 100 is recorded.
records_before=0
[[ -f "$records" ]] && records_before=$(sqlite3 "$records" 'SELECT count(*) FROM draws')
(cd "$program_folder" && exec "$wine" tolbek.exe) >"$work_dir/program.log" 2>&1 &
first=$!
started_pids+=("$first")
main=$(window_named "Kivomar Ver1.8")
xdotool windowfocus --sync "$main" type "100"
xdotool key Return type "10"
xdotool key Return
result=$(window_named "結果表示　最大数 ＝ 100　抜き取り数 ＝ 10　抜き取り 1 個目")
xdotool windowfocus --sync "$result" key Escape
# A second copy in the same session says it is refused and ends; the first goes on.
(cd "$program_folder" && exec "$wine" tolbek.exe) >"$work_dir/second.log" 2>&1 &
second=$!
started_pids+=("$second")
box=$(window_named "Tolbek")
xdotool windowfocus --sync "$box" key Return
for _ in $(seq 300); do kill -0 "$second" 2>/dev/null || break; sleep 0.1; done
! kill -0 "$second" 2>/dev/null || fail "the second copy did not end"
[[ $(xdotool search --all --onlyvisible --name "^Kivomar Ver1.8\$" 2>/dev/null | wc -l) -eq 1 ]] ||
    fail "not exactly one input window after the second copy"
# While it runs, its DLLs are in use: the uninstaller says so and removes nothing (run in place,
# with _?=, so that its own status is the one seen).
status=0
"$wine" "$program_folder/uninstall.exe" /S "_?=$(winepath -w "$program_folder")" || status=$?
((status != 0)) || fail "the uninstaller ran while the program was running"
[[ -f "$program_folder/tolbek.exe" ]] || fail "the uninstaller removed the running program"
xdotool windowfocus --sync "$main" key alt+F4
for _ in $(seq 300); do kill -0 "$first" 2>/dev/null || break; sleep 0.1; done
! kill -0 "$first" 2>/dev/null || fail "the program did not end when its window closed"
[[ -f "$records" ]] || fail "the draw left no record store"
records_after=$(sqlite3 "$records" 'SELECT count(*) FROM draws')
((records_after == records_before + 1)) || fail "draws recorded: $records_before, then $records_after"

# Uninstalled silently: the program goes, its entries too, the records stay.
"$wine" "$program_folder/uninstall.exe" /S || fail "the silent uninstall failed with $?"
for _ in $(seq 100); do [[ -e "$program_folder" ]] || break; sleep 0.1; done  # it runs from a copy
[[ ! -e "$program_folder" ]] || fail "the uninstaller left $(find "$program_folder" | head -n5)"
[[ ! -e "$user_folder/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Tolbek.lnk" ]] ||
    fail "the Start menu entry stayed"
! "$wine" reg query "$uninstall_key" >/dev/null 2>&1 || fail "the uninstall entry stayed"
[[ -f "$records" ]] || fail "the uninstaller removed the records"
echo "installed, drew, uninstalled: the records stay"
