#!/usr/bin/env bash
# Installs what building and testing varox needs on a Debian machine; quiet when it is there.
set -euo pipefail
need=()
command -v g++ >/dev/null || need+=(g++)
command -v cmake >/dev/null || need+=(cmake)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
command -v clang++ >/dev/null || need+=(clang)
command -v clang-format >/dev/null || need+=(clang-format)
# Debian's stockfish: the oracle of the Chess960 perft (tests/scripts/chess960_perft.sh,
# tools/make_chess960_perft.py).
[ -x /usr/games/stockfish ] || command -v stockfish >/dev/null || need+=(stockfish)
# varox 2's endgame tables: the probing library, and its command-line prober (the tests' oracle,
# installed in /usr/games).
[ -f /usr/include/tbprobe.h ] || need+=(libfathom-dev)
command -v fathom >/dev/null || [ -x /usr/games/fathom ] || need+=(fathom)
# libFuzzer and the sanitizer runtimes of clang, for the fuzz target.
compgen -G "/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-*.a" >/dev/null ||
    need+=(libclang-rt-dev)
if [ ${#need[@]} -gt 0 ]; then
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO=sudo
    $SUDO apt-get update -q
    $SUDO apt-get install -y -q "${need[@]}"
fi
