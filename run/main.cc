/*
 * Hands the command line to RunStatistics and returns its result as exit status.
 */
#include "run/run_sequence.h"

int main(int argc, char** argv) { return RunStatistics(argc, argv); }
