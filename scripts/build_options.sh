# Sourced by test.sh, fuzz.sh and play.sh. Sets jobs, the parallel job count of builds and test runs
# (QOX_JOBS, else every core), and the sanitized build test.sh and fuzz.sh share; defines configure,
# which configures a build folder with the choices every build shares, and timed.

jobs=${QOX_JOBS:-$(nproc)}

# The sanitized build: clang with AddressSanitizer, UndefinedBehaviorSanitizer and the fuzzers'
# coverage, so that the tests, the seed replays and the fuzz targets are made from one set of
# objects in one folder (clang also builds sanitized code in half the time gcc takes).
sanitized_dir=build/test
sanitized_config=(-DCMAKE_BUILD_TYPE=Debug -DQOX_SANITIZE=ON -DQOX_FUZZ=ON -DQOX_BENCH=OFF)
sanitized_compilers=(clang clang++)

# configure <folder> <C compiler> <C++ compiler> <cmake option...>: configures the folder with the
# options and what every build shares. A folder configured with other compilers is configured
# afresh (CMake cannot change the compiler of a configured folder).
configure() {
    local dir=$1 cc=$2 cxx=$3
    shift 3
    local options=("$@")
    # A shared compiler cache, where one is installed, makes a second configuration cheap.
    if command -v ccache >/dev/null; then
        options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    fi
    # LLVM's linker, where it is installed (scripts/deps.sh installs it), links the many test
    # programs in a fraction of the time of the default one.
    if command -v ld.lld >/dev/null; then
        options+=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld)
    fi
    # Warnings are errors in CI (CI=true) and whenever QOX_WERROR=ON is set.
    local werror=${QOX_WERROR:-OFF}
    if [ "${CI:-}" = "true" ]; then
        werror=ON
    fi
    options+=(-DQOX_WERROR="$werror")
    local cxx_path
    cxx_path=$(command -v "$cxx")
    if [ -f "$dir/CMakeCache.txt" ] && ! grep -qx "CMAKE_CXX_COMPILER:[A-Z]*=$cxx_path" "$dir/CMakeCache.txt"; then
        echo "$dir was configured with another compiler: configuring it afresh with $cxx"
        rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
    fi
    CC=$cc CXX=$cxx cmake -S . -B "$dir" "${options[@]}"
}

# timed <what> <command...>: runs a phase of a script and prints its wall time and the processor
# time (user + sys) it and its children used.
timed() {
    local what=$1
    shift
    local TIMEFORMAT="   $what: %R s wall, %U s user + %S s sys"
    time "$@"
}
