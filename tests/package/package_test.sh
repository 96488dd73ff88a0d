#!/usr/bin/env bash
# Builds the Debian package, checks what it declares, installs it (for real when run as root,
# into a scratch root otherwise), starts the installed program under Xvfb from the folder its
# desktop entry names, checks its window title, and, as root, removes it and checks that
# nothing of it is left. It also installs the build with cmake --install into a scratch folder
# and checks the install manifest.
#   package_test.sh BUILD_DIR
source "$(dirname "$0")/../x11/x11_session.sh"
build=$1

cpack --config "$build/CPackConfig.cmake" -B "$work_dir/package" >"$work_dir/cpack.log" 2>&1 ||
    { cat "$work_dir/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work_dir"/package/tolbek_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libqt6sql6-sqlite qt6-qpa-plugins qt6-translations-l10n \
    fonts-ipafont-mincho fonts-ipafont-gothic xdg-utils; do
    [[ "$depends" == *"$needed"* ]] || fail "the package does not declare $needed: $depends"
done
# Installed without a package, every file stands in the manifest that uninstalling reads, and the
# icon lies where icon lookup looks.
DESTDIR="$work_dir/staged" cmake --install "$build" --prefix /usr/local >"$work_dir/install.log" 2>&1 ||
    { cat "$work_dir/install.log"; fail "cmake --install failed"; }
for file in bin/tolbek bin/tolbek-draw share/man/man1/tolbek-draw.1 share/tolbek/Help.txt \
    share/applications/tolbek.desktop share/icons/hicolor/32x32/apps/tolbek.xpm; do
    [[ -f "$work_dir/staged/usr/local/$file" ]] || fail "cmake --install did not install $file"
    grep -qx "/usr/local/$file" "$build/install_manifest.txt" || fail "$file is not in the install manifest"
done
grep -qx "Path=/usr/local/share/tolbek" "$work_dir/staged/usr/local/share/applications/tolbek.desktop" ||
    fail "the desktop entry does not start in the folder of Help.txt"

apt-get install -s "$deb" >"$work_dir/simulate.log" 2>&1 ||
    { cat "$work_dir/simulate.log"; fail "the package does not install here"; }

as_root=false
[[ $(id -u) -eq 0 ]] && as_root=true
if $as_root; then
    root=""
    dpkg -i "$deb" >/dev/null
    trap 'dpkg -r tolbek >/dev/null 2>&1 || true; cleanup' EXIT
    installed_files=$(dpkg -L tolbek)
else
    root="$work_dir/root"
    dpkg -x "$deb" "$root"
fi
desktop="$root/usr/share/applications/tolbek.desktop"
[[ -f "$desktop" ]] || fail "no desktop entry"
folder=$(sed -n 's/^Path=//p' "$desktop")
[[ -f "$root$folder/Help.txt" ]] || fail "the desktop entry's folder $folder holds no Help.txt"

start_x_server
[[ $("$root/usr/bin/tolbek-draw" --version) == "tolbek-draw 1.8" ]] || fail "the installed tolbek-draw does not run"
[[ $("$root/usr/bin/tolbek-draw" 100 10 | wc -l) -eq 10 ]] || fail "the installed tolbek-draw does not draw"
(cd "$root$folder" && exec "$root/usr/bin/tolbek") >"$work_dir/program.log" 2>&1 &
program=$!
started_pids+=("$program")
wait_for_window "$program" "Kivomar Ver1.8" >/dev/null
kill -9 "$program"

if ! $as_root; then
    echo "package declares its dependencies, unpacks and starts"
    exit 0
fi
dpkg -r tolbek >/dev/null
while IFS= read -r path; do
    [[ -f "$path" ]] && fail "$path is left after removal"
done <<<"$installed_files"
echo "package declares its dependencies, installs, starts and removes cleanly"
