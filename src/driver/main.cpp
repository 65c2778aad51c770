#include "driver/program.hpp"

int main(int argc, char** argv) { return zelv::driver::run_program(argc, argv); }
