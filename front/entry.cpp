// The program's entry: everything else lives in the engine's modules.
#include "front/main.h"

int main(int argc, char** argv) {
    return engine_main(argc, argv);
}
