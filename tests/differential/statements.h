#pragma once
// The statements the test runs: the golden cases' statements and generated ones.
#include <cstdint>
#include <string>
#include <vector>

namespace differential {

struct statement {
    std::string _sql;
    std::string _origin;                // the golden file, or the seed and number
    std::vector<std::string> _session;  // SET statements the gateway runs first
};

// The statements of tests/golden/<area>/*.sql for the areas over the golden schema that only
// read; MariaDB tells later which read tables or columns the fixture lacks.
std::vector<statement> golden_statements(const std::string& golden_directory);

// `count` statements over the fixture from the generator seeded with `seed`.
std::vector<statement> generated_statements(std::uint32_t seed, int count);

}  // namespace differential
