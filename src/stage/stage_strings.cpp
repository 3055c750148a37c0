// SUBSTR (and LEFT) and LOCATE: SQL counts positions from 1, the server from 0.
#include <stdexcept>
#include <string>

#include "stage/stage.h"

namespace tarnelsql::stage {

namespace {

using bsoncxx::builder::basic::kvp;

}  // namespace

void stage::append_position(sub_array arr, query::expr::const_iterator position) {
    arr.append([&](sub_document doc) {
        doc.append(kvp("$subtract", [&](sub_array operands) {
            append_arg(operands, position);
            operands.append(1);
        }));
    });
}

void stage::build_substr(sub_document doc, const query::expr& e) {
    if (e.arg_count() != 2 && e.arg_count() != 3) {
        throw std::runtime_error("substr with " + std::to_string(e.arg_count()) + " arguments");
    }
    doc.append(kvp("$substr", [&](sub_array arr) {
        append_arg(arr, e.args_begin());
        append_position(arr, e.args_begin() + 1);
        if (e.arg_count() == 3) {
            append_arg(arr, e.args_begin() + 2);
        } else {
            // to the end of the text
            arr.append(-1);
        }
    }));
}

void stage::build_locate(sub_document doc, const query::expr& e) {
    if (e.arg_count() != 2 && e.arg_count() != 3) {
        throw std::runtime_error("locate with " + std::to_string(e.arg_count()) + " arguments");
    }
    // LOCATE(sub, str), POSITION(sub IN str) and INSTR(str, sub) all reach here with the
    // searched text first, and are written in that order.
    doc.append(kvp("$add", [&](sub_array sum) {
        sum.append(1);
        sum.append([&](sub_document instr) {
            instr.append(kvp("$instr", [&](sub_array arr) {
                append_args(arr, e.args_begin(), e.args_begin() + 2);
                if (e.arg_count() == 3) {
                    append_position(arr, e.args_begin() + 2);
                } else {
                    arr.append(0);
                }
            }));
        });
    }));
}

}  // namespace tarnelsql::stage
