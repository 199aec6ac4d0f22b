# Shared by scripts/run and scripts/test: install what the build needs, configure, build.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KESTRAVA_BUILD_DIR:-$root/build}"

packages=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-httpserver-dev qt6-l10n-tools libxkbcommon-dev libgl-dev
    qcoro-qt6-dev libssl-dev liboscpack-dev
    liblo-tools xvfb xauth xdotool openbox imagemagick iproute2 procps
    fonts-inter fonts-noto-core fonts-noto-cjk
)
# Only the tests need these: the mingw-w64 compiler and wine for the Windows check.
test_packages=(g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 wine wine64)

install_packages() {
    local missing=()
    for package in "${packages[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        local sudo=""
        [ "$(id -u)" -eq 0 ] || sudo="sudo"
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

configure_and_build() {
    local type="${KESTRAVA_BUILD_TYPE:-Debug}"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@"
    cmake --build "$build" --parallel "$(nproc)"
}
