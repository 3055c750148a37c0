#pragma once
// Cursor replies: a first batch, the rest kept under a cursor id for getMore.
// The caller holds the state's mutex.
#include <cstdint>
#include <string>
#include <vector>

#include "state.h"

namespace standin {

constexpr int64_t default_batch_size = 101;

// {"cursor": {"firstBatch", "id", "ns"}, "ok": 1}; a negative batch size means the default.
document first_batch_reply(state& server, const std::string& ns, std::vector<document> documents, int64_t batch_size,
                           bool single_batch);

// {"cursor": {"nextBatch", "id", "ns"}, "ok": 1}; a batch size of 0 or less returns the rest.
document next_batch_reply(state& server, int64_t cursor_id, int64_t batch_size);

// Forgets the cursors of the array `ids`; {"cursorsKilled", "cursorsNotFound", ...}.
document kill_cursors_reply(state& server, const bson_t* ids);

}  // namespace standin
