#pragma once
// The accumulators of "$group" and of the aggregate window functions: each takes the values
// of its argument one by one and gives one result. Null, missing and values of the wrong
// type are skipped as the server skips them: "$sum" of no number is 0, "$avg", "$min",
// "$max" and the deviations of no value are null.
#include <memory>
#include <string_view>

#include "value.h"

namespace standin {

class accumulator {
public:
    virtual ~accumulator() = default;
    virtual void add(const value& argument) = 0;
    virtual value result() const = 0;
};

using accumulator_pointer = std::unique_ptr<accumulator>;

// The accumulator of an operator ("$sum", "$avg", ...); null for a name it does not know.
accumulator_pointer make_accumulator(std::string_view name);

}  // namespace standin
