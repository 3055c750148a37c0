#include "accumulators.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "command_error.h"

namespace standin {
namespace {

// Integers stay exact (32-bit while they fit, else 64-bit) until a double or an overflow.
class sum final : public accumulator {
public:
    void add(const value& argument) override {
        if (!argument.is_number()) return;
        const bson_type_t type = argument.type();
        int64_t next = 0;
        if (_exact && (type == BSON_TYPE_INT32 || type == BSON_TYPE_INT64) &&
            !__builtin_add_overflow(_integer, argument.as_int64(), &next)) {
            _integer = next;
            _wide = _wide || type == BSON_TYPE_INT64;
        } else {
            if (_exact) _real = static_cast<double>(_integer);
            _exact = false;
            _real += argument.as_double();
        }
    }
    value result() const override {
        if (!_exact) return value::of_double(_real);
        if (!_wide && _integer >= std::numeric_limits<int32_t>::min() &&
            _integer <= std::numeric_limits<int32_t>::max())
            return value::of_int32(static_cast<int32_t>(_integer));
        return value::of_int64(_integer);
    }

private:
    bool _exact = true;
    bool _wide = false;
    int64_t _integer = 0;
    double _real = 0;
};

class average final : public accumulator {
public:
    void add(const value& argument) override {
        if (!argument.is_number()) return;
        _sum += argument.as_double();
        ++_count;
    }
    value result() const override { return _count ? value::of_double(_sum / _count) : value::null(); }

private:
    double _sum = 0;
    int64_t _count = 0;
};

template <int sign>
class extreme final : public accumulator {
public:
    void add(const value& argument) override {
        if (argument.nullish()) return;
        if (_best.missing() || sign * compare(argument, _best) > 0) _best = argument;
    }
    value result() const override { return _best.missing() ? value::null() : _best; }

private:
    value _best;
};

class first final : public accumulator {
public:
    void add(const value& argument) override {
        if (_seen) return;
        _seen = true;
        _first = argument.missing() ? value::null() : argument;
    }
    value result() const override { return _seen ? _first : value::null(); }

private:
    bool _seen = false;
    value _first;
};

// Counts the values that are not null: COUNT(x) as a window function, {"$count": 1} every row.
class count final : public accumulator {
public:
    void add(const value& argument) override { _count += argument.nullish() ? 0 : 1; }
    value result() const override { return value::of_int64(_count); }

private:
    int64_t _count = 0;
};

class count_distinct final : public accumulator {
public:
    void add(const value& argument) override {
        if (!argument.nullish()) _seen.insert(argument);
    }
    value result() const override { return value::of_int64(static_cast<int64_t>(_seen.size())); }

private:
    struct less {
        bool operator()(const value& a, const value& b) const { return compare(a, b) < 0; }
    };
    std::set<value, less> _seen;
};

// Welford's running mean and sum of squared deviations; `sample` divides by n - 1.
template <bool sample, bool root>
class deviation final : public accumulator {
public:
    void add(const value& argument) override {
        if (!argument.is_number()) return;
        const double x = argument.as_double();
        ++_count;
        const double delta = x - _mean;
        _mean += delta / _count;
        _squares += delta * (x - _mean);
    }
    value result() const override {
        const int64_t divisor = sample ? _count - 1 : _count;
        if (divisor <= 0) return value::null();
        const double variance = _squares / divisor;
        return value::of_double(root ? std::sqrt(variance) : variance);
    }

private:
    int64_t _count = 0;
    double _mean = 0;
    double _squares = 0;
};

std::string list_text(const value& item) {
    switch (item.type()) {
        case BSON_TYPE_UTF8:
        case BSON_TYPE_SYMBOL: return std::string(item.text());
        case BSON_TYPE_INT32:
        case BSON_TYPE_INT64: return std::to_string(item.as_int64());
        case BSON_TYPE_BOOL: return item.boolean() ? "1" : "0";
        case BSON_TYPE_DOUBLE: {
            char buffer[32];
            auto end = std::to_chars(buffer, buffer + sizeof buffer, item.as_double()).ptr;
            return std::string(buffer, end);
        }
        default: throw command_error(16020, "Location16020", "$listAgg cannot concatenate " + item.to_json());
    }
}

// GROUP_CONCAT: the texts of the values that are not null, joined by ",".
class list_agg final : public accumulator {
public:
    void add(const value& argument) override {
        if (argument.nullish()) return;
        if (_any) _text += ",";
        _text += list_text(argument);
        _any = true;
    }
    value result() const override { return _any ? value::of_string(_text) : value::null(); }

private:
    bool _any = false;
    std::string _text;
};

template <typename T>
accumulator_pointer make() {
    return std::make_unique<T>();
}

struct accumulator_row {
    std::string_view _name;
    accumulator_pointer (*_make)();
};

const accumulator_row accumulator_rows[] = {
    {"$avg", make<average>},
    {"$count", make<count>},
    {"$countDistinct", make<count_distinct>},
    {"$first", make<first>},
    {"$listAgg", make<list_agg>},
    {"$max", make<extreme<1>>},
    {"$min", make<extreme<-1>>},
    {"$stdDevPop", make<deviation<false, true>>},
    {"$stdDevSamp", make<deviation<true, true>>},
    {"$sum", make<sum>},
    {"$varPop", make<deviation<false, false>>},
    {"$varSamp", make<deviation<true, false>>},
};

}  // namespace

accumulator_pointer make_accumulator(std::string_view name) {
    for (const accumulator_row& row : accumulator_rows)
        if (row._name == name) return row._make();
    return nullptr;
}

}  // namespace standin
