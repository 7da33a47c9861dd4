# Sourced by test.sh and fuzz.sh after they set the array config: adds the choices every build
# shares (compiler cache, linker, warnings), and sets jobs, the parallel job count of builds and
# test runs (QOX_JOBS, else every core).
# A shared compiler cache, where one is installed, makes a second configuration cheap.
if command -v ccache >/dev/null; then
    config+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
# LLVM's linker, where it is installed (scripts/deps.sh installs it), links the many test
# programs in a fraction of the time of the default one.
if command -v ld.lld >/dev/null; then
    config+=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld)
fi
# Warnings are errors in CI (CI=true) and whenever QOX_WERROR=ON is set.
werror=${QOX_WERROR:-OFF}
if [ "${CI:-}" = "true" ]; then
    werror=ON
fi
config+=(-DQOX_WERROR="$werror")
jobs=${QOX_JOBS:-$(nproc)}
