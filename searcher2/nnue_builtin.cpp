// The network file compiled into varox 2: the file that VAROX_NNUE_FILE names (CMakeLists.txt
// sets it, by default searcher2/network.nnue), as read-only bytes aligned for the vector loads.
// The assembler's .incbin reads the file at build time; CMake rebuilds this source when it
// changes.
//
// The committed network is a stand-in, trained on 144,393 positions of Debian's stockfish
// playing itself at depth 7, until one trained on varox 2's own games replaces it:
//   tools/stockfish_positions.py --games 2000 --depth 7 --stream 3 sf.txt
//   build/varox-train --epochs 40 --batch 4096 --lr 0.001 --lr-end 0.00003 --lambda 0.5
//       --validation 0.05 --out searcher2/network.nnue sf.txt
// (loss after 40 epochs: 0.0041 on the training positions, 0.0073 on the held-out ones).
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
