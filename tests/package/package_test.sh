#!/usr/bin/env bash
# Builds the Debian package, checks what it declares, installs it with dpkg into a scratch root
# with a package database of its own (the system's is never touched, as root or not), starts the
# installed program under Xvfb from the folder its desktop entry names, checks its window title,
# removes it and checks that nothing of it is left. It also installs the build with cmake
# --install into a scratch folder and checks the install manifest.
#   package_test.sh BUILD_DIR
source "$(dirname "$0")/../x11/x11_session.sh"
build=$1
system_database=$(stat -c %Y.%s /var/lib/dpkg/status)

cpack --config "$build/CPackConfig.cmake" -B "$work_dir/package" >"$work_dir/cpack.log" 2>&1 ||
    { cat "$work_dir/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work_dir"/package/tolbek_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libqcustomplot2.1-qt6 libqt6sql6-sqlite qt6-qpa-plugins qt6-translations-l10n \
    fonts-ipafont-mincho fonts-ipafont-gothic xdg-utils; do
    [[ "$depends" == *"$needed"* ]] || fail "the package does not declare $needed: $depends"
done
[[ $(dpkg-deb -f "$deb" Recommends) == *libqt6sql6-psql* ]] ||
    fail "the package does not recommend the ledger's PostgreSQL driver"

# Installed without a package, every file stands in the manifest that uninstalling reads, and the
# icon lies where icon lookup looks.
DESTDIR="$work_dir/staged" cmake --install "$build" --prefix /usr/local >"$work_dir/install.log" 2>&1 ||
    { cat "$work_dir/install.log"; fail "cmake --install failed"; }
for file in bin/tolbek bin/tolbek-draw lib/tolbek/tolbek-oc-chart.so lib/tolbek/tolbek-draw-quick.so \
    share/man/man1/tolbek-draw.1.gz share/man/ja/man1/tolbek-draw.1.gz share/tolbek/Help.txt \
    share/applications/tolbek.desktop share/icons/hicolor/32x32/apps/tolbek.xpm \
    share/icons/hicolor/256x256/apps/tolbek.png share/doc/tolbek/copyright; do
    [[ -f "$work_dir/staged/usr/local/$file" ]] || fail "cmake --install did not install $file"
    grep -qx "/usr/local/$file" "$build/install_manifest.txt" || fail "$file is not in the install manifest"
done
grep -qx "Path=/usr/local/share/tolbek" "$work_dir/staged/usr/local/share/applications/tolbek.desktop" ||
    fail "the desktop entry does not start in the folder of Help.txt"
desktop-file-validate "$work_dir/staged/usr/local/share/applications/tolbek.desktop" ||
    fail "the desktop entry does not validate"
gzip -t "$work_dir/staged/usr/local/share/man/man1/tolbek-draw.1.gz" || fail "the man page is not gzipped"
for size in 16 24 48 64 128 256; do
    [[ $(file -b "$work_dir/staged/usr/local/share/icons/hicolor/${size}x$size/apps/tolbek.png") == \
        "PNG image data, $size x $size,"* ]] || fail "no $size x $size icon"
done
[[ -n $(dpkg-deb -f "$deb" Maintainer | grep -E '<[^@]+@[^>]+>') ]] || fail "the package names no maintainer address"

# A simulation changes nothing: it need not wait for, or fail on, another package manager's lock.
apt-get -o Debug::NoLocking=1 install -s "$deb" >"$work_dir/simulate.log" 2>&1 ||
    { cat "$work_dir/simulate.log"; fail "the package does not install here"; }

# dpkg with the scratch root for its files and a database of its own; what the package depends
# on is the system's, which the simulated install above has checked.
root="$work_dir/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
scratch_dpkg() {
    dpkg --instdir="$root" --admindir="$root/var/lib/dpkg" --force-not-root --force-depends \
        --force-script-chrootless "$@"
}
scratch_dpkg -i "$deb" >"$work_dir/dpkg.log" 2>&1 || { cat "$work_dir/dpkg.log"; fail "dpkg -i failed"; }
installed_files=$(scratch_dpkg -L tolbek)
desktop="$root/usr/share/applications/tolbek.desktop"
[[ -f "$desktop" ]] || fail "no desktop entry"
folder=$(sed -n 's/^Path=//p' "$desktop")
[[ -f "$root$folder/Help.txt" ]] || fail "the desktop entry's folder $folder holds no Help.txt"

grep -qx "@include common-auth" "$root/etc/pam.d/tolbek" || fail "no PAM service for signing"
[[ $(dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles) == /etc/pam.d/tolbek ]] ||
    fail "the PAM service is not kept as the administrator's"
start_x_server
[[ $("$root/usr/bin/tolbek-draw" --version) == "tolbek-draw 1.8" ]] || fail "the installed tolbek-draw does not run"
[[ $("$root/usr/bin/tolbek-draw" 100 10 | wc -l) -eq 10 ]] || fail "the installed tolbek-draw does not draw"
# The installed modules are found where they were installed: the sheet's OC curve is painted.
XDG_DATA_HOME="$work_dir/sheet" "$root/usr/bin/tolbek-draw" --level II --aql 1.0 500 >/dev/null
# The next draw is recorded by the quick module, without Qt, and says nothing.
XDG_DATA_HOME="$work_dir/sheet" "$root/usr/bin/tolbek-draw" 100 10 >/dev/null 2>"$work_dir/quick.err" ||
    fail "the installed tolbek-draw did not record a draw: $(cat "$work_dir/quick.err")"
[[ ! -s "$work_dir/quick.err" ]] || fail "the installed quick module: $(cat "$work_dir/quick.err")"
# Read whole before it is searched: grep -q ending the pipe early would fail the writer with it.
verified=$(XDG_DATA_HOME="$work_dir/sheet" "$root/usr/bin/tolbek-draw" --verify 2>&1) ||
    fail "the installed tolbek-draw does not verify its records: $verified"
grep -q "全 2 件" <<<"$verified" || fail "the installed tolbek-draw did not chain the quick record"
XDG_DATA_HOME="$work_dir/sheet" "$root/usr/bin/tolbek-draw" --show 1 --pdf "$work_dir/sheet.pdf" ||
    fail "the installed tolbek-draw does not write a sheet"
grep -q "不適合品率（%）" <(pdftotext "$work_dir/sheet.pdf" -) || fail "the installed sheet has no OC curve"
(cd "$root$folder" && exec "$root/usr/bin/tolbek") >"$work_dir/program.log" 2>&1 &
program=$!
started_pids+=("$program")
wait_for_window "$program" "Kivomar Ver1.8" >/dev/null
kill -9 "$program"

# Purged: the PAM service, an administrator's file, goes only then.
scratch_dpkg -P tolbek >/dev/null
while IFS= read -r path; do
    [[ -f "$root$path" ]] && fail "$path is left after removal"
done <<<"$installed_files"
[[ $(stat -c %Y.%s /var/lib/dpkg/status) == "$system_database" ]] || fail "the system's package database changed"
echo "package declares its dependencies, installs, starts and removes cleanly"
