#include <iostream>

#include "querylathe.h"

int main(int argc, char** argv) { return tarnelsql::run(argc, argv, std::cout, std::cerr); }
