#pragma once
// Options of the collection operations: only those the program sets.
#include <chrono>
#include <cstdint>
#include <optional>

#include "bsoncxx/document.h"

namespace mongocxx {
namespace options {

class aggregate {
public:
    // The server's time limit for the whole aggregation ("maxTimeMS").
    aggregate& max_time(std::chrono::milliseconds max_time) {
        _max_time = max_time;
        return *this;
    }
    const std::optional<std::chrono::milliseconds>& max_time() const { return _max_time; }

    // How many documents each reply of the cursor holds at most ("batchSize").
    aggregate& batch_size(std::int32_t batch_size) {
        _batch_size = batch_size;
        return *this;
    }
    const std::optional<std::int32_t>& batch_size() const { return _batch_size; }

private:
    std::optional<std::chrono::milliseconds> _max_time;
    std::optional<std::int32_t> _batch_size;
};

class find {
public:
    // The fields each returned document keeps.
    find& projection(bsoncxx::document::view_or_value projection) {
        _projection = std::move(projection);
        return *this;
    }
    const std::optional<bsoncxx::document::view_or_value>& projection() const { return _projection; }

private:
    std::optional<bsoncxx::document::view_or_value> _projection;
};

class replace {
public:
    // Insert the replacement when no document matches the filter.
    replace& upsert(bool upsert) {
        _upsert = upsert;
        return *this;
    }
    const std::optional<bool>& upsert() const { return _upsert; }

private:
    std::optional<bool> _upsert;
};

}  // namespace options
}  // namespace mongocxx
