// The game program: everything happens in runProgram (qox/app/entry.h).
#include "qox/app/entry.h"

int main(int argc, char** argv) {
    return runProgram(argc, argv);
}
