#!/usr/bin/env bash
# Installs the Debian packages the project needs, if any are missing.
#   scripts/setup.sh run    what building and running the tool needs
#   scripts/setup.sh test   that and what the tests need
#   scripts/setup.sh windows  what building for Windows and testing under Wine needs
set -euo pipefail

run_packages=(
    cmake make g++ libcli11-dev qt6-base-dev libqcustomplot-dev qt6-qpa-plugins qt6-translations-l10n libqt6sql6-sqlite libqt6sql6-psql libsqlite3-dev nettle-dev libpam0g-dev libqrencode-dev libx11-dev libxcb1-dev
    fonts-ipafont-mincho fonts-ipafont-gothic xdg-utils
)
test_packages=(
    clang libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xdotool openbox x11-utils dbus dbus-x11 at-spi2-core python3-pyatspi xclip
    dpkg-dev file sqlite3 poppler-utils zbar-tools strace faketime desktop-file-utils libreoffice-calc-nogui
    postgresql-15 postgresql-client-15
)

windows_packages=(
    cmake ninja-build g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix wine wine64 nsis
    dpkg-dev tcl m4 googletest libcli11-dev xz-utils qt6-base-dev qt6-base-dev-tools
    qt6-translations-l10n fonts-ipafont-gothic fonts-ipafont-mincho xvfb xdotool sqlite3
)

case "${1:-run}" in
    windows) packages=("${windows_packages[@]}") ;;
    test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
    *) packages=("${run_packages[@]}") ;;
esac

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
if [[ $(id -u) -ne 0 ]]; then
    if ! command -v sudo >/dev/null; then
        echo "Installing packages needs root. As root, run: apt-get install ${missing[*]}" >&2
        echo "パッケージのインストールには root が必要です（root で上の apt-get を実行してください）" >&2
        exit 1
    fi
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
# Another package manager at work (an update running at boot, say) is waited for, not failed on.
wait_for_lock=(-o DPkg::Lock::Timeout=300)
echo "(If another package manager is at work, this waits for it, up to five minutes.)"
"${sudo[@]}" apt-get "${wait_for_lock[@]}" update -q
"${sudo[@]}" apt-get "${wait_for_lock[@]}" install -y -q "${missing[@]}"
