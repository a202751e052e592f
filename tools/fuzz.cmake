# The command-loop fuzz target and its UCI twin, built when VAROX_FUZZ is on. libFuzzer comes
# with clang:
#   cmake -S . -B build-fuzz -DVAROX_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++
#   cmake --build build-fuzz --target varox-fuzz-commands
#   ./build-fuzz/varox-fuzz-commands -max_total_time=60 CORPUS_DIR
#   (the same with varox-fuzz-uci for the UCI loop)
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VAROX_FUZZ needs clang++ for libFuzzer (-DCMAKE_CXX_COMPILER=clang++)")
endif()

# Every engine source is compiled again with the fuzzer's coverage hooks and the sanitizers;
# front/main.cpp comes along for start_engine, libFuzzer supplies main().
set(VAROX_FUZZ_FLAGS -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
                     -fno-omit-frame-pointer)
foreach(fuzz commands uci)
    add_executable(varox-fuzz-${fuzz} tools/fuzz_${fuzz}.cpp ${ENGINE_SOURCES} ${BOOK_SOURCES}
                                      editions/varox_1_2.cpp)
    target_include_directories(varox-fuzz-${fuzz} PRIVATE ${CMAKE_SOURCE_DIR})
    target_compile_options(varox-fuzz-${fuzz} PRIVATE -fno-exceptions ${VAROX_FUZZ_FLAGS})
    target_link_options(varox-fuzz-${fuzz} PRIVATE ${VAROX_FUZZ_FLAGS})
endforeach()
