// Running a statement on the backend, and the two fixed answers.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <sstream>

#include "log.h"
#include "mongocxx/collection.h"
#include "mongocxx/cursor.h"
#include "mongocxx/options.h"
#include "query/fixed_columns.h"
#include "query/query.h"
#include "response/fixed_results.h"
#include "response/simple.h"
#include "session.h"
#include "utils/text.h"

namespace tarnelsql::query {

namespace {
// How much of a statement's pipeline its log line shows.
constexpr std::size_t pipeline_log_limit = 16384;
// Documents in each reply of a statement's cursor.
constexpr std::int32_t result_batch_size = 1000;
}  // namespace

std::string collection_text(const collection& c) {
    std::ostringstream out;
    ::operator<<(out, c);
    return out.str();
}

mongocxx::cursor query::aggregate() {
    build_pipeline();
    const collection read = get_read_collection();
    LOG(DEBUG) << "Querying " << collection_text(read);
    prepare_union(read.name);
    mongocxx::options::aggregate options;
    options.max_time(_session.max_time_ms);
    // The gateway holds one reply of the cursor while the client reads: a bounded one.
    options.batch_size(result_batch_size);
    const auto start = std::chrono::steady_clock::now();
    // Every database holds the information schema; without a current one, a SHOW statement
    // reads it in the database it asks about, which must exist.
    std::string db = read.db;
    if (is_information_schema()) {
        const std::string shown = shown_database();
        if (!shown.empty() && shown != _session.database_name()) _session.check_database(shown);
        if (!shown.empty() && !_session.database_selected()) db = shown;
    }
    mongocxx::collection backend = _session.database(db)[read.full_name()];
    mongocxx::cursor cursor = backend.aggregate(main_pipeline().built_pipeline(), options);
    // The translation of a statement that holds a password may carry it in a literal.
    const std::string translation = _holds_password
                                        ? std::string("(translation hidden: the statement holds a password)")
                                        : utils::log_text(utils::oneline(to_string()), pipeline_log_limit);
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    LOG(INFO) << _session.client() << " " << translation << " [" << elapsed << " ms]";
    if (has_out()) _session.refresh_schema();
    return cursor;
}

response::pointer query::ok() { return std::make_unique<response::ok>(_session); }

response::pointer query::empty() {
    // The columns the statement names (a SHOW form's are the engine's), as its rows would carry them.
    response::empty::column_list columns;
    const tree& master = _tree.master();
    for (const auto& item : master._select_list) {
        columns.emplace_back(item.alias, item.expression->get_result_type());
    }
    if (master.mysql_star_at()) {
        response::empty::column_list user;
        for (const std::string& name : mysql_user_columns()) user.emplace_back(name, bsoncxx::type::k_utf8);
        columns.insert(columns.begin() + static_cast<std::ptrdiff_t>(*master.mysql_star_at()), user.begin(),
                       user.end());
    }
    if (kind().internal == internal_answer::show_processlist) {
        for (const std::string& name : processlist_columns()) columns.emplace_back(name, bsoncxx::type::k_utf8);
    }
    return std::make_unique<response::empty>(_session, std::move(columns));
}

}  // namespace tarnelsql::query
