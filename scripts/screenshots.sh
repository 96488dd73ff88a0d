#!/usr/bin/env bash
# Makes the README's pictures: the real program under Xvfb with a window manager, driven by
# xdotool, captured with ImageMagick.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test
if ! command -v import >/dev/null; then
    sudo=()
    if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
    "${sudo[@]}" apt-get install -y -q --no-install-recommends imagemagick
fi
cmake -S . -B build/gcc >/dev/null
cmake --build build/gcc -j "$(nproc)" --target tolbek tolbek-draw busy_state_picture

source tests/x11/x11_session.sh
start_x_server
start_window_manager
out=$PWD/docs

# The frame around a client window, so that the picture shows the title bar too.
frame_of() {
    local id=$1 parent
    parent=$(xwininfo -children -id "$id" | awk '/Parent window id/ {print $4}')
    if [[ "$parent" != "$(xwininfo -root | awk '/Window id/ {print $4}')" ]]; then echo "$parent"; else echo "$id"; fi
}

(cd build/gcc/programs/tolbek && exec ./tolbek) &
program=$!
started_pids+=("$program")
main=$(wait_for_window "$program" "Kivomar Ver1.8")
sleep 0.5
import -window "$(frame_of "$main")" "$out/main_window.png"
echo "wrote docs/main_window.png"

# A run of N = 500, n = 23, then three steps right and one down in the grid.
xdotool windowfocus --sync "$main" type --delay 50 "500"
xdotool key --delay 50 Return type --delay 50 "23"
xdotool key Return
result=$(wait_for_window "$program" "結果表示.*")
sleep 0.3
xdotool windowfocus --sync "$result" key --delay 80 Right Right Right Down
sleep 0.3
import -window "$(frame_of "$result")" "$out/result_window.png"
echo "wrote docs/result_window.png"

# The R1 box: its text on one line.
xdotool windowfocus --sync "$result" key Escape
sleep 0.3
xdotool windowfocus --sync "$main" type --delay 50 "12a"
xdotool key --delay 50 Return type --delay 50 "1"
xdotool key Return
box=$(wait_for_window "$program" "エラー")
sleep 0.3
import -window "$(frame_of "$box")" "$out/rejection_box.png"
echo "wrote docs/rejection_box.png"

# The history window over the two runs and a few command-line draws.
xdotool windowfocus --sync "$box" key Return
sleep 0.3
for pair in "1200 80" "32736 1000" "90 13"; do
    # shellcheck disable=SC2086
    build/gcc/programs/tolbek-draw/tolbek-draw $pair >/dev/null
done
xdotool windowfocus --sync "$main" key alt+r
history=$(wait_for_window "$program" "履歴.*")
sleep 0.5
xdotool windowfocus --sync "$history" key Down Down
sleep 0.5
import -window "$(frame_of "$history")" "$out/history_window.png"
echo "wrote docs/history_window.png"
xdotool windowfocus --sync "$history" key Escape

# The sampling plan window for a lot of 500 at level II and AQL 1.0.
xdotool windowfocus --sync "$main" type --delay 50 "500"
xdotool key alt+p
helper=$(wait_for_window "$program" "抜取方式（JIS Z 9015-1）")
sleep 0.3
xdotool windowfocus --sync "$helper" key --delay 80 Tab Tab 1
sleep 0.5
import -window "$(frame_of "$helper")" "$out/plan_window.png"
echo "wrote docs/plan_window.png"
xdotool windowfocus --sync "$helper" key Escape

# A printed inspection sheet: a lot drawn by its plan, with its texts and a recorded result.
draw=build/gcc/programs/tolbek-draw/tolbek-draw
marks=$("$draw" --level II --aql 1.0 --item "A-100 ハウジング" --lot L-2026-1220-07 \
    --inspector 佐藤 300 | sed -n '2p;5p' | paste -sd,)
record=$("$draw" --list 1 | cut -f1)
"$draw" --result "$record" --nonconforming "$marks" --remark 傷 >/dev/null
"$draw" --show "$record" --pdf "$work_dir/record.pdf"
pdftoppm -r 60 -png -f 1 -l 1 -singlefile "$work_dir/record.pdf" "$out/printed_page"
echo "wrote docs/printed_page.png"

# The input window again at a scale factor of 2.
(cd build/gcc/programs/tolbek && QT_SCALE_FACTOR=2 exec ./tolbek) &
scaled=$!
started_pids+=("$scaled")
kill -9 "$program"
scaled_window=$(wait_for_window "$scaled" "Kivomar Ver1.8")
sleep 0.5
import -window "$(frame_of "$scaled_window")" "$out/main_window_scale2.png"
echo "wrote docs/main_window_scale2.png"

# The busy state is caught from inside a run, under the X server for the same fonts.
build/gcc/tools/busy_state_picture "$out/busy_state.png"
echo "wrote docs/busy_state.png"
