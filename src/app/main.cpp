/*
 * Hands the command line to RunHeave and returns its result as exit status.
 */
#include "app/Program.h"

int main(int argc, char** argv) {
    return heave::RunHeave(argc, argv);
}
