#!/bin/sh
# Installs what is missing, builds everything and runs the whole test suite, then the tests
# that need a sanitizer, each in a build of its own that compiles only what they need.
set -eu
cd "$(dirname "$0")/.."

tools/setup.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DZUMBELO_BUILD_BENCHMARKS=ON
cmake --build build --parallel 2
ctest --test-dir build --output-on-failure --timeout 900

# ThreadSanitizer: the audio thread against the message thread, and a CLAP host's audio thread
# against its main thread.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZUMBELO_SANITIZE=thread
cmake --build build-tsan --parallel 2 --target zumbelo-realtime-tests zumbelo-clap-tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    build-tsan/tests/zumbelo-realtime-tests --gtest_filter='Realtime.MessageThread*'
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" DISPLAY=:none \
    build-tsan/tests/zumbelo-clap-tests --gtest_filter='-ClapOnScreen.*'

# AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer: the window opened and closed
# many times, and the CLAP edition loaded and unloaded a hundred times. A debug build, so that
# JUCE's own leak detector and assertions, and the CLAP edition's thread assertions, take part too.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZUMBELO_SANITIZE=address,undefined
cmake --build build-asan --parallel 2 --target zumbelo-editor-tests zumbelo-clap-tests
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    build-asan/tests/zumbelo-editor-tests
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 DISPLAY=:none \
    build-asan/tests/zumbelo-clap-tests --gtest_filter='-ClapOnScreen.*'
