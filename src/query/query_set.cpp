// SET: the session options a client changes with user-variable assignments, and the values
// of its other user variables and of the system variables it sets.
#include "query/query_set.h"

#include <cstdint>
#include <limits>

#include "exception.h"
#include "log.h"
#include "query/query.h"
#include "response/simple.h"
#include "session.h"
#include "utils/text.h"

namespace tarnelsql::query {

namespace {

// A session option's value: a whole number of the 32-bit signed range.
optional<std::int32_t> option_number(const set_assignment& a) {
    if (!a.value || a.value->type() != bsoncxx::type::k_int64) return {};
    const std::int64_t v = a.value->get_int64().value;
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) return {};
    return static_cast<std::int32_t>(v);
}

// ON or OFF as MySQL takes them: 1 and 0, or the words ON, OFF, TRUE and FALSE in any letter
// case; read back as 1 and 0.
optional<bsoncxx::types::value> on_off(const bsoncxx::types::value& v) {
    optional<bool> on;
    if (v.type() == bsoncxx::type::k_int64 && (v.get_int64().value == 0 || v.get_int64().value == 1)) {
        on = v.get_int64().value == 1;
    } else if (v.type() == bsoncxx::type::k_utf8) {
        const std::string_view word = v.get_utf8().value;
        if (utils::iequals(word, "ON") || utils::iequals(word, "TRUE")) on = true;
        if (utils::iequals(word, "OFF") || utils::iequals(word, "FALSE")) on = false;
    }
    if (!on) return {};
    return bsoncxx::types::value(bsoncxx::types::b_int64{*on ? 1 : 0});
}

// The assignment as it is kept, or the error MySQL answers for it.
set_assignment checked(set_assignment a) {
    if (!a.system) {
        const session::option o = session::option_named(a.name);
        if (o == session::option::none) {
            if (!a.constant) throw not_supported("SET of a user variable to an expression");
            return a;
        }
        const auto number = option_number(a);
        if (o == session::option::max_time_ms && (!number || *number <= 0))
            throw out_of_range(a.name, a.text, "must be a positive integral number");
        if (!number) throw out_of_range(a.name, a.text, "must be an integral number");
        return a;
    }
    if (!a.constant) throw not_supported("SET of a system variable to an expression");
    if (a.on_off && a.value) {
        a.value = on_off(*a.value);
        if (!a.value) throw out_of_range(a.name, a.text, "must be ON or OFF");
    }
    return a;
}

}  // namespace

response::pointer query::set_option() {
    apply_set(false);
    return ok();
}

void query::set_session_options() { apply_set(true); }

void query::apply_set(bool options_only) {
    // Every value is checked before any is kept, as MySQL checks them.
    std::vector<set_assignment> assignments;
    for (auto& a : set_assignments(_session, _lex)) {
        if (options_only && (a.system || session::option_named(a.name) == session::option::none)) {
            throw not_supported("SET of " + std::string(a.system ? "the system variable " : "the user variable @") +
                                a.name + " in the translator");
        }
        assignments.push_back(checked(std::move(a)));
    }
    for (const auto& a : assignments) {
        if (a.system) {
            _session.set_system_var(a.name, a.value);
            continue;
        }
        const session::option o = session::option_named(a.name);
        const std::int32_t number = o == session::option::none ? 0 : *option_number(a);
        switch (o) {
            case session::option::max_time_ms:
                _session.max_time_ms = std::chrono::milliseconds(number);
                LOG(INFO) << "maxTimeMS is now " << number;
                break;
            case session::option::tarnelw_optimizer: _session.tarnelw_optimizer = number; break;
            case session::option::explicit_order: _session.explicit_order = number; break;
            case session::option::group_first: _session.group_first = number; break;
            case session::option::none: _session.set_user_var(a.name, *a.value); break;
        }
    }
}

}  // namespace tarnelsql::query
