/*
 * Runs reads, replacements and drops on one libmongoc collection. An operation that takes options
 * writes them into a BSON document and passes it with its other documents through
 * libmongoc::borrow. Reads hand the resulting libmongoc cursor to the cursor class, which reports
 * failures itself; writes check the return value and call libmongoc::throw_error.
 */
#include "mongocxx/collection.h"

#include "bsoncxx/builder.h"
#include "mongocxx/libmongoc.h"

namespace mongocxx {

using bsoncxx::builder::basic::kvp;

namespace {

// The server's code for a namespace that does not exist.
constexpr std::uint32_t k_namespace_not_found = 26;

// Unset options are left out, so the defaults apply. With first_only and no projection the result
// is {"limit": 1}.
bsoncxx::document::value find_options(const options::find& opts, bool first_only) {
    bsoncxx::builder::basic::document doc;
    if (opts.projection()) doc.append(kvp("projection", opts.projection()->view()));
    if (first_only) doc.append(kvp("limit", 1L));
    return doc.extract();
}

}  // namespace

void collection::deleter::operator()(_mongoc_collection_t* c) const { mongoc_collection_destroy(c); }

collection::collection(_mongoc_client_t* client, const std::string& db, const std::string& name)
    : _name(name), _collection(mongoc_client_get_collection(client, db.c_str(), name.c_str())) {}

cursor collection::aggregate(const pipeline& stages, const options::aggregate& opts) {
    // libmongoc accepts the stages wrapped in a document under the key "pipeline". The named local
    // keeps the bytes alive while the call uses them.
    const auto command = bsoncxx::builder::basic::make_document(kvp("pipeline", stages.view_array()));
    bsoncxx::builder::basic::document options;
    if (opts.max_time()) options.append(kvp("maxTimeMS", static_cast<long long>(opts.max_time()->count())));
    if (opts.batch_size()) options.append(kvp("batchSize", *opts.batch_size()));
    bson_t command_bson = libmongoc::borrow(command.view());
    bson_t options_bson = libmongoc::borrow(options.view());
    // The cursor takes ownership and reads its first document while being constructed, so a
    // refused pipeline throws from this call rather than during iteration.
    return cursor(
        mongoc_collection_aggregate(_collection.get(), MONGOC_QUERY_NONE, &command_bson, &options_bson, nullptr));
}

cursor collection::find(bsoncxx::document::view_or_value filter, const options::find& opts) {
    const auto options = find_options(opts, false);
    bson_t filter_bson = libmongoc::borrow(filter.view());
    bson_t options_bson = libmongoc::borrow(options.view());
    return cursor(mongoc_collection_find_with_opts(_collection.get(), &filter_bson, &options_bson, nullptr));
}

std::optional<bsoncxx::document::value> collection::find_one(bsoncxx::document::view_or_value filter,
                                                             const options::find& opts) {
    const auto options = find_options(opts, true);
    bson_t filter_bson = libmongoc::borrow(filter.view());
    bson_t options_bson = libmongoc::borrow(options.view());
    cursor results(mongoc_collection_find_with_opts(_collection.get(), &filter_bson, &options_bson, nullptr));
    auto first = results.begin();
    // The first read has already happened and would have thrown on failure, so equality with end()
    // means that nothing matched.
    if (first == results.end()) return std::nullopt;
    // The view points into memory that goes away with results on return, so an owning document is
    // returned instead.
    return bsoncxx::document::value(*first);
}

void collection::replace_one(bsoncxx::document::view_or_value filter, bsoncxx::document::view_or_value replacement,
                             const options::replace& opts) {
    bsoncxx::builder::basic::document options;
    // An unset upsert is omitted, while an explicit false is still sent.
    if (opts.upsert()) options.append(kvp("upsert", *opts.upsert()));
    bson_t filter_bson = libmongoc::borrow(filter.view());
    bson_t replacement_bson = libmongoc::borrow(replacement.view());
    bson_t options_bson = libmongoc::borrow(options.view());
    libmongoc::owned_bson reply;
    bson_error_t error;
    if (!mongoc_collection_replace_one(_collection.get(), &filter_bson, &replacement_bson, &options_bson, reply.get(),
                                       &error)) {
        libmongoc::throw_error(error, reply.get());
    }
}

void collection::drop() {
    bson_error_t error;
    // Code 26 counts as success only in these two domains; the same number in another libmongoc
    // domain is a different error and still throws.
    if (!mongoc_collection_drop_with_opts(_collection.get(), nullptr, &error) &&
        !((error.domain == MONGOC_ERROR_SERVER || error.domain == MONGOC_ERROR_COLLECTION) &&
          error.code == k_namespace_not_found)) {
        libmongoc::throw_error(error, nullptr);
    }
}

}  // namespace mongocxx
