#include "app/Application.h"

int main(int argc, char** argv) { return heave::RunHeave(argc, argv); }
