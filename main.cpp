/*
 * Hands the command line to ApplicationEntry and returns its exit code.
 */
#include "app/ApplicationEntry.h"

int main(int argc, char** argv) { return ApplicationEntry(argc, argv); }
