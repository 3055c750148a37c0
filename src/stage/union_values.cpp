/*
 * Compares each select item with the type of the union column at the same position and writes a
 * "$project" entry that either passes the value on or converts it. build() fills the document,
 * with conditions going through write_truth and other converted values through write_text.
 * append_to() then adds the stage, or nothing if build() left the document empty.
 */
#include "stage/union_values.h"

#include <cstdint>

#include "check.h"
#include "log.h"
#include "query/tree.h"
#include "query/union_type.h"
#include "utils/text.h"

namespace tarnelsql::stage {

using bsoncxx::builder::basic::kvp;
using query::union_conversion;

union_values::union_values(const query::tree& tree, picker& picker, projected& projected)
    : stage(step::project, tree, picker, projected) {}

stage& union_values::build() {
    LOG(DEBUG) << "Building the union member's values";
    const auto& list = _tree._select_list;
    QL_CHECK(_tree._union_types.size() == list.size(), "a union member without its column types");
    bool converts = false;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string name = utils::get_field_name(static_cast<int>(i));
        const query::expr::exprs item{list[i].expression};
        const query::expr& e = *item.front();
        const auto conversion = query::union_member_conversion(_tree._union_types[i], e);
        if (conversion == union_conversion::none) {
            // An inclusive "$project" drops what it does not name, so an unchanged value must
            // still be listed once another column converts.
            _project.append(kvp(name, 1));
            continue;
        }
        if (conversion == union_conversion::text) check_stored_text(e);
        converts = true;
        const bool truth = query::union_item_type(e).type == bsoncxx::type::k_bool;
        _project.append(kvp(name, [&](sub_document doc) {
            if (truth)
                write_truth(doc, "$" + name, conversion == union_conversion::text);
            else
                write_text(doc, item.begin());
        }));
    }
    // Only pass-through entries were collected, so clearing them spares the pipeline a stage
    // without effect.
    if (!converts) {
        _project.clear();
        return *this;
    }
    // The server keeps "_id" unless told otherwise, and it would then count as part of the row
    // when distinct rows are compared.
    _project.append(kvp("_id", 0));
    return *this;
}

void union_values::write_truth(sub_document doc, const std::string& path, bool as_text) {
    const auto value = [&](sub_array operands, std::int32_t n) {
        if (as_text)
            operands.append(std::to_string(n));
        else
            operands.append(n);
    };
    // The outer "$cond" must catch NULL first, since the inner one would take it for false and
    // give 0. In the server's ordering a missing field sorts below null, so "$lte" covers both.
    // With as_text, true becomes "1", false "0", and a missing field null.
    doc.append(kvp("$cond", [&](sub_array outer) {
        outer.append([&](sub_document missing) {
            missing.append(kvp("$lte", [&](sub_array operands) {
                operands.append(path);
                operands.append(bsoncxx::types::b_null{});
            }));
        });
        outer.append(bsoncxx::types::b_null{});
        outer.append([&](sub_document truth) {
            truth.append(kvp("$cond", [&](sub_array operands) {
                operands.append(path);
                value(operands, 1);
                value(operands, 0);
            }));
        });
    }));
}

void union_values::append_to(mongocxx::pipeline& pipeline) {
    if (!_project.view().empty()) pipeline.project(_project.view());
}

}  // namespace tarnelsql::stage
