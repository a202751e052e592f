// The network file compiled into varox 2: the file that VAROX_NNUE_FILE names (CMakeLists.txt
// sets it, by default searcher2/network.nnue), as read-only bytes aligned for the vector loads.
// The assembler's .incbin reads the file at build time; CMake rebuilds this source when it
// changes.
//
// The committed network (a file of version 1: width 256, one output, which the engine reads in
// every bucket) was trained on 10,108,183 positions of varox 2's own games (README, "The
// network", lists the datagen runs), with
//   tools/make_network.sh -b 1 searcher2/network.nnue data/v0-5k.txt ... data/v8-n1000.txt
// (30 epochs; searcher2/network.nnue.log is the loss of each: 0.00597 on the held-out
// positions at the end).
#ifndef VAROX_NNUE_FILE
#error "VAROX_NNUE_FILE names the network file to compile in"
#endif

asm(".section .rodata\n"
    ".balign 64\n"
    ".globl varox2_builtin_network\n"
    "varox2_builtin_network:\n"
    ".incbin \"" VAROX_NNUE_FILE "\"\n"
    ".globl varox2_builtin_network_end\n"
    "varox2_builtin_network_end:\n"
    ".previous\n");
