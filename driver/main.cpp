// golt: the executable. Everything runs inside run_program, so every stop,
// normal or fatal, flushes and closes the open units and sets the exit status.
#include "driver/main_program.hpp"
#include "driver/platform/stop.hpp"

int main() { return golt::run_program(golt::FLMAIN); }
