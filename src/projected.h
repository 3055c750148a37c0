#pragma once
// The projected-name map of one pipeline: for each expression that an earlier stage made
// available, the field path that holds its value. Keyed by the expression's identity key
// (`query::expr::key()`), so different expressions never share an entry.
#include <map>
#include <string>

namespace tarnelsql {

namespace query {
class expr;
}

class projected {
public:
    projected() = default;
    projected(const projected& other) = default;
    projected& operator=(const projected& other) = default;
    ~projected() = default;

    // Available entries only; pending ones do not count.
    bool exists(const query::expr& e) const;

    // available: expression key -> field path
    std::map<std::string, std::string> _projected;
    // pending entries of the stage being built
    std::map<std::string, std::string> _new;
    // the implied alias prefix
    std::string _implied;
};

}  // namespace tarnelsql
