// The assignments of a SET statement, read from the engine's parse: the variables, and the
// values that are known without running anything (literals, signed literals, variables).
// The engine's server-only kinds of variables (SHOW_MY_BOOL) exist only when this header comes
// before every other engine header (it includes mariadb.h itself).
#include "sql_plugin.h"
#include "item.h"
#include "item_func.h"
#include "set_var.h"
#include "sql_class.h"
#include "sql_lex.h"

#include "exception.h"
#include "mysql/engine_text.h"
#include "query/expr.h"
#include "query/private_member.h"
#include "query/query_set.h"
#include "utils/secret_mask.h"

namespace {

// The variable a user-variable assignment sets is private to it.

struct user_var_item {
    using type = Item_func_set_user_var* set_var_user::*;
    friend type get(user_var_item);
};

template struct private_member<user_var_item, &set_var_user::user_var_item>;

using tarnelsql::mysql::text;

}  // namespace

namespace tarnelsql::query {

namespace {

std::string item_text(Item* item) {
    StringBuffer<256> buffer;
    item->print(&buffer, QT_ORDINARY);
    return utils::mask_passwords(std::string_view(buffer.ptr(), buffer.length()));
}

// A value known before anything runs: a literal, a negated literal, a variable.
bool plain_value(Item* item) {
    switch (item->type()) {
        case Item::NULL_ITEM:
        case Item::CONST_ITEM: return true;
        case Item::FUNC_ITEM: {
            auto* f = static_cast<Item_func*>(item);
            switch (f->functype()) {
                case Item_func::GUSERVAR_FUNC:
                case Item_func::GSYSVAR_FUNC: return true;
                case Item_func::NEG_FUNC: return f->argument_count() == 1 && plain_value(f->arguments()[0]);
                default: return false;
            }
        }
        default: return false;
    }
}

// The value as a literal of the translator reads it (TRUE is the integer 1, as MySQL keeps
// it); nothing for an expression or a literal of another kind.
optional<bsoncxx::types::value> value_of(session& s, Item* item) {
    if (!plain_value(item)) return {};
    const auto node = expr::make_expr(s, item, collection(), nullptr, expr::SELECT);
    const auto& v = node->bson();
    if (!v) return {};
    switch (v->type()) {
        case bsoncxx::type::k_bool: return bsoncxx::types::value(bsoncxx::types::b_int64{v->get_bool().value ? 1 : 0});
        case bsoncxx::type::k_int32: return bsoncxx::types::value(bsoncxx::types::b_int64{v->get_int32().value});
        case bsoncxx::type::k_int64:
        case bsoncxx::type::k_double:
        case bsoncxx::type::k_utf8:
        case bsoncxx::type::k_null: return *v;
        default: return {};
    }
}

set_assignment read_value(session& s, std::string name, bool system, Item* value) {
    set_assignment a;
    a.name = std::move(name);
    a.system = system;
    if (value) {
        a.text = item_text(value);
        a.value = value_of(s, value);
        a.constant = a.value.has_value();
    }
    return a;
}

// "@a := @b := 5" sets both: the inner assignment comes first, and gives its value on.
void read_user(session& s, Item_func_set_user_var* item, std::vector<set_assignment>& out) {
    Item* value = item->arguments()[0];
    set_assignment a;
    if (value->type() == Item::FUNC_ITEM && static_cast<Item_func*>(value)->functype() == Item_func::SUSERVAR_FUNC) {
        read_user(s, static_cast<Item_func_set_user_var*>(value), out);
        a = out.back();
        a.name = text(item->name);
    } else {
        a = read_value(s, text(item->name), false, value);
    }
    out.push_back(std::move(a));
}

}  // namespace

std::vector<set_assignment> set_assignments(session& s, LEX& lex) {
    std::vector<set_assignment> out;
    List_iterator_fast<set_var_base> it(lex.var_list);
    while (set_var_base* var = it++) {
        if (auto* user = dynamic_cast<set_var_user*>(var)) {
            read_user(s, user->*get(user_var_item()), out);
        } else if (auto* system = dynamic_cast<set_var*>(var)) {
            const std::string name = text(system->var->name);
            if (system->var->is_readonly()) throw not_supported("SET of the read-only variable " + name);
            // The gateway keeps a session's values only; other sessions never see them.
            if (system->type == OPT_GLOBAL || system->var->scope() == sys_var::GLOBAL)
                throw not_supported("SET of the global variable " + name);
            set_assignment a = read_value(s, name, true, system->value);
            const SHOW_TYPE shown = system->var->show_type();
            a.on_off = shown == SHOW_MY_BOOL || shown == SHOW_BOOL;
            out.push_back(std::move(a));
        } else if (dynamic_cast<set_var_password*>(var)) {
            // It would answer OK and change nothing.
            throw not_supported("SET PASSWORD");
        } else if (dynamic_cast<set_var_collation_client*>(var)) {
            // SET NAMES and SET CHARACTER SET: the gateway speaks utf8mb4 whatever they name.
        } else {
            throw not_supported("SET ROLE");
        }
    }
    return out;
}

}  // namespace tarnelsql::query
