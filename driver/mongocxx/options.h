#pragma once
// Options of the collection operations: only those the program sets.
#include <chrono>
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

private:
    std::optional<std::chrono::milliseconds> _max_time;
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
