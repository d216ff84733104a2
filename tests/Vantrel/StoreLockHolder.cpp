// A second process for the start-up tests: opens the data store named on its command line, takes its
// write lock (BEGIN IMMEDIATE), says "held" on standard output and keeps the lock until its standard
// input closes.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

#include "Core/Stores/SQLite.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: store-lock-holder <store file>\n");
        return EXIT_FAILURE;
    }
    try {
        vantrel::SQLiteDatabase db(argv[1]);
        db.exec("BEGIN IMMEDIATE");
        std::cout << "held" << std::endl;
        for (std::string line; std::getline(std::cin, line);) {
        }
        db.exec("ROLLBACK");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "store-lock-holder: %s\n", error.what());
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
