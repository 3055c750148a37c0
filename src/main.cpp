/*
 * Calls `no_shared_counters` before `run`, whose result becomes the exit status.
 */
#include <iostream>

#include "mongocxx/instance.h"
#include "querylathe.h"

int main(int argc, char** argv) {
    mongocxx::instance::no_shared_counters();
    return tarnelsql::run(argc, argv, std::cout, std::cerr);
}
