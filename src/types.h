#pragma once
// Small value types shared across the program.
#include <cstddef>
#include <optional>

namespace tarnelsql {

template <typename T>
using optional = std::optional<T>;

// A byte count, read from digits with an optional K, M or G suffix ("log-size").
struct file_size_t {
    file_size_t(std::size_t size = 0) : s(size) {}
    std::size_t s;
};

}  // namespace tarnelsql
