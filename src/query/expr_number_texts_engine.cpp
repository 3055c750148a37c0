#include "mariadb.h"  // must come first in every file that uses the engine's headers
#include "item.h"
#include "my_decimal.h"
#include "sql_class.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "check.h"
#include "exception.h"
#include "query/expr.h"
#include "query/expr_kinds.h"
#include "utils/number_text.h"

// A text constant where a function or an operator reads a number (SQRT('4'), LEFT(s, '2'),
// CAST('1.005' AS DECIMAL(10,2))) is read at translation as the engine reads it there: the
// number the text begins with, 0 where it begins with none. The pipeline gets that number;
// the backend's operators would fail on the text.

namespace tarnelsql::query {

namespace {

// The most significant digits a decimal may have to be read back from the nearest double.
constexpr std::size_t double_digits = 15;

std::size_t significant_digits(const std::string& text) {
    std::string digits;
    for (char c : text) {
        if (c >= '0' && c <= '9') digits += c;
    }
    const auto first = digits.find_first_not_of('0');
    if (first == std::string::npos) return 0;
    return digits.find_last_not_of('0') - first + 1;
}

bool is_text_constant(const expr& e) {
    return e.is_constant() && e.bson() && e.bson()->type() == bsoncxx::type::k_utf8;
}

}  // namespace

expr::const_pointer expr::number_of_text(const const_pointer& text, number_arg how) const {
    THD* thd = current_thd;
    QL_CHECK(thd != nullptr, "a text read as a number outside the engine's thread");
    const std::string written(text->bson()->get_utf8().value);
    auto* item = new (thd->mem_root)
        Item_string(thd, written.data(), written.size(), &my_charset_utf8mb4_general_ci, DERIVATION_COERCIBLE);
    auto number = std::make_shared<expr>(*text);
    number->_args.clear();
    number->_collection = {};
    number->_detail.clear();
    number->_result_type.reset();
    switch (how) {
        case number_arg::whole: {
            const longlong value = item->val_int();
            number->_type = type::INT;
            number->_value = std::to_string(value);
            number->set_bson(static_cast<long>(value));
            break;
        }
        case number_arg::exact: {
            my_decimal buffer;
            const my_decimal* value = item->val_decimal(&buffer);
            String digits;
            if (value) value->to_string(&digits);
            const std::string decimal = value ? std::string(digits.ptr(), digits.length()) : "0";
            if (significant_digits(decimal) > double_digits) {
                throw not_supported("A text read as a decimal number of more than " + std::to_string(double_digits) +
                                    " significant digits");
            }
            number->_type = type::DOUBLE;
            number->_value = decimal;
            number->set_bson(std::strtod(decimal.c_str(), nullptr));
            number->_decimal_scale = value ? static_cast<unsigned>(value->frac) : 0u;
            break;
        }
        default: {
            const double value = item->val_real();
            number->_type = type::DOUBLE;
            number->_value = utils::double_text(value);
            number->_decimal_scale.reset();
            number->set_bson(value);
            break;
        }
    }
    // A reading warns where MySQL reads a part of the text or none; it never fails a SELECT.
    QL_CHECK(!thd->is_error(), "reading a text as a number failed");
    if (!read_number(written)) number->_detail = read_in_part_detail;
    number->set_result_type();
    number->make_names();
    return number;
}

expr::const_pointer expr::read_as_number(const const_pointer& arg, number_arg how) const {
    if (is_text_constant(*arg)) return number_of_text(arg, how);
    // A choice among values (IF, CASE, COALESCE) reads each value where it is read; MIN and
    // MAX of one constant are that constant. MIN of several texts is not the least number.
    const kind_traits& k = traits(arg->get_type());
    const bool chooses = k.group == kind_group::conditional;
    const bool constant_extreme = (arg->get_type() == type::AGG_MIN || arg->get_type() == type::AGG_MAX) &&
                                  arg->arg_count() == 1 && arg->arg(0)->is_constant();
    if (!chooses && !constant_extreme) return arg;
    const auto values = results_of(*arg);
    exprs args = arg->args();
    bool changed = false;
    for (auto& a : args) {
        if (std::find(values.begin(), values.end(), a.get()) == values.end()) continue;
        const const_pointer read = read_as_number(a, how);
        changed = changed || read != a;
        a = read;
    }
    if (!changed) return arg;
    auto copy = std::make_shared<expr>(*arg);
    copy->_args = args;
    copy->_result_type.reset();
    copy->set_result_type();
    copy->make_names();
    return copy;
}

void expr::read_number_texts() {
    for (std::size_t i = 0; i < _args.size(); ++i) {
        const number_arg how = reads_number_at(_type, i);
        if (how != number_arg::none) _args[i] = read_as_number(_args[i], how);
    }
}

}  // namespace tarnelsql::query
