// The session's variables: the four options that user variables of their names set, the
// values SET gave other user variables and system variables, and the version comment.
#include "session.h"
#include "utils/text.h"
#include "version.h"

namespace tarnelsql {

namespace {

// MySQL's variable names ignore letter case: the stores key them in lower case.
std::string key(const std::string& name) {
    std::string k = name;
    for (char& c : k) c = utils::ascii_lower(c);
    return k;
}

}  // namespace

session::option session::option_named(const std::string& name) {
    for (const auto& [spelled, o] : session_option_names) {
        if (utils::iequals(name, spelled)) return o;
    }
    return option::none;
}

optional<bsoncxx::types::value> session::get_user_var(const std::string& name) const {
    const auto number = [](std::int64_t v) { return bsoncxx::types::value(bsoncxx::types::b_int64{v}); };
    switch (option_named(name)) {
        case option::max_time_ms: return number(max_time_ms.count());
        case option::tarnelw_optimizer: return number(tarnelw_optimizer);
        case option::explicit_order: return number(explicit_order);
        case option::group_first: return number(group_first);
        case option::none: break;
    }
    const auto found = _user_vars.find(key(name));
    if (found == _user_vars.end()) return {};
    return found->second;
}

void session::set_user_var(const std::string& name, bsoncxx::types::value value) {
    _user_vars.insert_or_assign(key(name), std::move(value));
}

optional<bsoncxx::types::value> session::get_system_var(const std::string& name, bool global) const {
    const std::string k = key(name);
    if (k == "version_comment") return bsoncxx::types::value(bsoncxx::types::b_utf8{version_comment()});
    if (global) return {};
    const auto found = _system_vars.find(k);
    if (found == _system_vars.end()) return {};
    return found->second;
}

void session::set_system_var(const std::string& name, optional<bsoncxx::types::value> value) {
    if (value)
        _system_vars.insert_or_assign(key(name), std::move(*value));
    else
        _system_vars.erase(key(name));
}

std::string session::version_comment() const {
    std::string text = std::string("TarnelSQL ") + version;
    if (!_backend_version.empty()) text += "; TarnelW " + _backend_version;
    return text;
}

}  // namespace tarnelsql
