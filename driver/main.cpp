// golt: the executable. command_line_main reads the command line (the deck
// and output names, the options) and runs FLMAIN inside run_program, so every
// stop, normal or fatal, flushes and closes the open units and sets the exit
// status. Without arguments the console dialogue asks for the files.
#include "driver/command_line.hpp"
#include "driver/main_program.hpp"

int main(int argc, char** argv) { return golt::command_line_main(argc, argv, golt::FLMAIN); }
