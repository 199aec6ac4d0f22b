# Shared by scripts/run and scripts/test: install what the build needs, configure, build.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KESTRAVA_BUILD_DIR:-$root/build}"

packages=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-httpserver-dev qt6-l10n-tools qt6-translations-l10n
    libxkbcommon-dev libgl-dev
    qcoro-qt6-dev libssl-dev liboscpack-dev
    liblo-tools xvfb xauth xdotool openbox imagemagick iproute2 procps
    fonts-inter fonts-noto-core fonts-noto-cjk
)
# Wanted, not needed: lld 15 or later lays the application library out for a smaller, faster start
# (see kestrava_start_layout); a system without it links the library as usual.
optional_packages=(lld-16)
# Only the tests need these: the mingw-w64 compiler and wine for the Windows check.
test_packages=(g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 wine wine64)

install_packages() {
    local missing=() package sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    for package in "${packages[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
    for package in "${optional_packages[@]}"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" && continue
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "$package" \
            || echo "$package could not be installed: the application library is linked without the start layout"
    done
}

# Jobs at once: CMAKE_BUILD_PARALLEL_LEVEL when it is set, as CMake reads it, else one per processor.
build_jobs() {
    echo "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
}

# Tests at once: CTEST_PARALLEL_LEVEL when it is set, else as many as the build's jobs.
test_jobs() {
    echo "${CTEST_PARALLEL_LEVEL:-$(build_jobs)}"
}

# Configures with the CMake options given, then builds everything, or only the targets named in
# build_targets when it is set (scripts/run: what it starts).
build_targets=()
configure_and_build() {
    local type="${KESTRAVA_BUILD_TYPE:-Debug}"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@"
    cmake --build "$build" --parallel "$(build_jobs)" ${build_targets[@]+--target "${build_targets[@]}"}
}
