// "$window": {"$analyze": [{name: {function: argument}, "$over": {...}}], "$project": {...}}.
// Each row becomes its "$project" plus one field per analysed function. "$over" holds
// "$partitionBy" (a document of expressions), "$orderBy" (a flat [expression, direction, ...]
// array) and a frame, "$rows" or "$range": [start, end], each bound "$unbounded",
// "$currentRow" or a signed offset. Without a frame the frame is the whole partition, or
// with "$orderBy" the rows up to the current row and its peers, as in SQL.
#include <algorithm>
#include <functional>
#include <map>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "accumulators.h"
#include "bson_read.h"
#include "projection.h"
#include "stages.h"

namespace standin {
namespace {

// One bound of a frame: unbounded, the current row, or an offset (negative: preceding).
struct frame_bound {
    bool _unbounded = false;
    int64_t _offset = 0;
};

struct window_definition {
    std::string _name;
    std::string _function;
    value _argument;
    std::vector<value> _partition;
    std::vector<value> _order;
    std::vector<bool> _ascending;
    bool _has_frame = false;
    bool _range = false;
    frame_bound _start, _end;
};

// The rows of one partition, in window order, with their order keys.
struct partition {
    std::vector<size_t> _rows;
    std::vector<std::vector<value>> _keys;  // per position in _rows
};

using ranking_function = std::vector<value> (*)(const partition& rows, const window_definition& window);

int compare_keys(const std::vector<value>& a, const std::vector<value>& b, const std::vector<bool>& ascending) {
    for (size_t k = 0; k < a.size(); ++k) {
        int result = a[k].nullish() && b[k].nullish() ? 0 : compare(a[k], b[k]);
        if (result != 0) return ascending[k] ? result : -result;
    }
    return 0;
}

// For each position, the first and one past the last position of its peers (rows of equal keys).
std::vector<std::pair<size_t, size_t>> peer_runs(const partition& rows, const window_definition& window) {
    std::vector<std::pair<size_t, size_t>> runs(rows._rows.size());
    for (size_t first = 0; first < runs.size();) {
        size_t last = first + 1;
        while (last < runs.size() && compare_keys(rows._keys[first], rows._keys[last], window._ascending) == 0) ++last;
        for (size_t i = first; i < last; ++i) runs[i] = {first, last};
        first = last;
    }
    return runs;
}

std::vector<value> row_number(const partition& rows, const window_definition&) {
    std::vector<value> out;
    for (size_t i = 0; i < rows._rows.size(); ++i) out.push_back(value::of_int64(static_cast<int64_t>(i + 1)));
    return out;
}

std::vector<value> rank(const partition& rows, const window_definition& window) {
    std::vector<value> out;
    for (const auto& run : peer_runs(rows, window)) out.push_back(value::of_int64(static_cast<int64_t>(run.first + 1)));
    return out;
}

std::vector<value> dense_rank(const partition& rows, const window_definition& window) {
    std::vector<value> out;
    int64_t rank = 0;
    size_t run_start = SIZE_MAX;
    for (const auto& run : peer_runs(rows, window)) {
        if (run.first != run_start) ++rank;
        run_start = run.first;
        out.push_back(value::of_int64(rank));
    }
    return out;
}

std::vector<value> percent_rank(const partition& rows, const window_definition& window) {
    std::vector<value> out;
    const double others = static_cast<double>(rows._rows.size()) - 1;
    for (const auto& run : peer_runs(rows, window))
        out.push_back(value::of_double(others > 0 ? static_cast<double>(run.first) / others : 0));
    return out;
}

std::vector<value> cume_dist(const partition& rows, const window_definition& window) {
    std::vector<value> out;
    const double total = static_cast<double>(rows._rows.size());
    for (const auto& run : peer_runs(rows, window))
        out.push_back(value::of_double(static_cast<double>(run.second) / total));
    return out;
}

// A function's argument: the first element of an array operand ({"$sum": ["$x"]}), else the
// operand itself ({"$count": 1}).
value window_argument(const value& operand) {
    if (!operand.is_array()) return operand;
    document array = operand.as_document();
    bson_iter_t first;
    if (!bson_iter_init(&first, array.get()) || !bson_iter_next(&first))
        throw bad_stage("a window function needs an argument");
    return value(&first);
}

// NTILE(n): n buckets as even as can be, the first ones one row larger.
std::vector<value> ntile(const partition& rows, const window_definition& window) {
    const value count = window_argument(window._argument);
    if ((count.type() != BSON_TYPE_INT32 && count.type() != BSON_TYPE_INT64) || count.as_int64() <= 0)
        throw bad_stage("$nTile needs a positive number of buckets");
    const size_t buckets = static_cast<size_t>(count.as_int64());
    const size_t total = rows._rows.size();
    const size_t size = total / buckets, larger = total % buckets;
    std::vector<value> out;
    for (size_t i = 0; i < total; ++i) {
        const size_t in_larger = larger * (size + 1);
        const size_t bucket = i < in_larger ? i / (size + 1) : larger + (i - in_larger) / std::max<size_t>(size, 1);
        out.push_back(value::of_int64(static_cast<int64_t>(bucket + 1)));
    }
    return out;
}

struct ranking_row {
    std::string_view _name;
    ranking_function _run;
};

const ranking_row ranking_rows[] = {
    {"$cumeDist", cume_dist}, {"$denseRank", dense_rank}, {"$nTile", ntile}, {"$percentRank", percent_rank},
    {"$rank", rank},          {"$rowNumber", row_number},
};

ranking_function find_ranking(std::string_view name) {
    for (const ranking_row& row : ranking_rows)
        if (row._name == name) return row._run;
    return nullptr;
}

frame_bound read_bound(const bson_iter_t* item) {
    if (BSON_ITER_HOLDS_UTF8(item)) {
        const std::string text = bson_iter_utf8(item, nullptr);
        if (text == "$unbounded") return {true, 0};
        if (text == "$currentRow") return {false, 0};
    } else if (BSON_ITER_HOLDS_INT32(item) || BSON_ITER_HOLDS_INT64(item)) {
        return {false, bson_iter_as_int64(item)};
    }
    throw bad_stage("a frame bound is \"$unbounded\", \"$currentRow\" or an integer");
}

void read_over(window_definition& window, const bson_iter_t* over_iter) {
    if (!BSON_ITER_HOLDS_DOCUMENT(over_iter)) throw bad_stage("$over needs an object");
    bson_iter_t member;
    bson_iter_recurse(over_iter, &member);
    while (bson_iter_next(&member)) {
        const std::string key = bson_iter_key(&member);
        bson_iter_t inner;
        if (key == "$partitionBy" && BSON_ITER_HOLDS_DOCUMENT(&member)) {
            bson_iter_recurse(&member, &inner);
            while (bson_iter_next(&inner)) window._partition.emplace_back(&inner);
        } else if (key == "$orderBy" && BSON_ITER_HOLDS_ARRAY(&member)) {
            bson_iter_recurse(&member, &inner);
            while (bson_iter_next(&inner)) {
                window._order.emplace_back(&inner);
                if (!bson_iter_next(&inner) || !BSON_ITER_HOLDS_NUMBER(&inner))
                    throw bad_stage("$orderBy pairs each expression with a direction");
                window._ascending.push_back(bson_iter_as_int64(&inner) >= 0);
            }
        } else if ((key == "$rows" || key == "$range") && BSON_ITER_HOLDS_ARRAY(&member)) {
            window._has_frame = true;
            window._range = key == "$range";
            bson_iter_recurse(&member, &inner);
            if (!bson_iter_next(&inner)) throw bad_stage(key + " needs [start, end]");
            window._start = read_bound(&inner);
            if (!bson_iter_next(&inner)) throw bad_stage(key + " needs [start, end]");
            window._end = read_bound(&inner);
        } else {
            throw bad_stage("$over does not take " + key);
        }
    }
}

window_definition read_analyze(const bson_iter_t* entry) {
    if (!BSON_ITER_HOLDS_DOCUMENT(entry)) throw bad_stage("$analyze holds objects");
    window_definition window;
    bson_iter_t member;
    bson_iter_recurse(entry, &member);
    while (bson_iter_next(&member)) {
        const std::string key = bson_iter_key(&member);
        if (key == "$over") {
            read_over(window, &member);
            continue;
        }
        bson_iter_t function;
        if (!window._name.empty() || !BSON_ITER_HOLDS_DOCUMENT(&member) || !bson_iter_recurse(&member, &function) ||
            !bson_iter_next(&function))
            throw bad_stage("$analyze names one window function");
        window._name = key;
        window._function = bson_iter_key(&function);
        window._argument = value(&function);
        if (!find_ranking(window._function) && !make_accumulator(window._function))
            throw command_error(168, "InvalidPipelineOperator",
                                "Unrecognized window function '" + window._function + "'");
    }
    if (window._name.empty()) throw bad_stage("$analyze names one window function");
    return window;
}

// For each position, the frame as [first, last) positions of the partition.
std::vector<std::pair<size_t, size_t>> frames(const partition& rows, const window_definition& window) {
    const size_t total = rows._rows.size();
    std::vector<std::pair<size_t, size_t>> out(total);
    if (!window._has_frame) {
        auto runs = peer_runs(rows, window);
        for (size_t i = 0; i < total; ++i) out[i] = {0, window._order.empty() ? total : runs[i].second};
        return out;
    }
    if (!window._range) {
        for (size_t i = 0; i < total; ++i) {
            auto clamp = [&](int64_t position) {
                return static_cast<size_t>(std::clamp<int64_t>(position, 0, static_cast<int64_t>(total)));
            };
            size_t first = window._start._unbounded ? 0 : clamp(static_cast<int64_t>(i) + window._start._offset);
            size_t last = window._end._unbounded ? total : clamp(static_cast<int64_t>(i) + window._end._offset + 1);
            out[i] = {first, std::max(first, last)};
        }
        return out;
    }
    auto runs = peer_runs(rows, window);
    const bool offsets =
        (!window._start._unbounded && window._start._offset) || (!window._end._unbounded && window._end._offset);
    if (offsets && window._order.size() != 1) throw bad_stage("a $range frame with offsets needs one $orderBy key");
    for (size_t i = 0; i < total; ++i) {
        size_t first = window._start._unbounded ? 0 : runs[i].first;
        size_t last = window._end._unbounded ? total : runs[i].second;
        const value& key = rows._keys[i].empty() ? value() : rows._keys[i][0];
        if (offsets && key.is_number()) {
            // The rows whose key lies within [key + start, key + end] in the order's direction:
            // a run of the numeric keys, which sort together; other keys are never in it.
            const double sign = window._ascending[0] ? 1 : -1;
            auto numeric = [&](size_t j) { return rows._keys[j][0].is_number(); };
            auto distance = [&](size_t j) { return sign * (rows._keys[j][0].as_double() - key.as_double()); };
            if (!window._start._unbounded) {
                const double offset = static_cast<double>(window._start._offset);
                first = i;
                while (first > 0 && numeric(first - 1) && distance(first - 1) >= offset) --first;
                while (first < total && numeric(first) && distance(first) < offset) ++first;
            }
            if (!window._end._unbounded) {
                const double offset = static_cast<double>(window._end._offset);
                last = i + 1;
                while (last < total && numeric(last) && distance(last) <= offset) ++last;
                while (last > 0 && numeric(last - 1) && distance(last - 1) > offset) --last;
            }
        }
        out[i] = {first, std::max(first, last)};
    }
    return out;
}

// The aggregate over each row's frame. A frame that starts (or ends) with the partition is
// accumulated as it grows, so the work stays linear; other frames are bounded by offsets.
std::vector<value> aggregate_frames(const partition& rows, const window_definition& window,
                                    const std::vector<value>& arguments) {
    const auto bounds = frames(rows, window);
    const size_t total = bounds.size();
    std::vector<value> out(total);
    auto over = [&](size_t first, size_t last) {
        accumulator_pointer sum = make_accumulator(window._function);
        for (size_t j = first; j < last; ++j) sum->add(arguments[j]);
        return sum->result();
    };
    const bool from_start = std::all_of(bounds.begin(), bounds.end(), [](const auto& b) { return b.first == 0; });
    const bool to_end = std::all_of(bounds.begin(), bounds.end(), [&](const auto& b) { return b.second == total; });
    if (from_start) {
        accumulator_pointer running = make_accumulator(window._function);
        size_t added = 0;
        for (size_t i = 0; i < total; ++i) {
            for (; added < bounds[i].second; ++added) running->add(arguments[added]);
            out[i] = added == 0 ? over(0, 0) : running->result();
        }
    } else if (to_end) {
        accumulator_pointer running = make_accumulator(window._function);
        size_t first = total;
        for (size_t i = total; i-- > 0;) {
            for (; first > bounds[i].first; --first) running->add(arguments[first - 1]);
            out[i] = first == total ? over(0, 0) : running->result();
        }
    } else {
        for (size_t i = 0; i < total; ++i) out[i] = over(bounds[i].first, bounds[i].second);
    }
    return out;
}

struct keys_less {
    bool operator()(const std::vector<value>& a, const std::vector<value>& b) const {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](const value& x, const value& y) {
            return !(x.nullish() && y.nullish()) && compare(x, y) < 0;
        });
    }
};

// The function's value for every row, by index into `documents`.
std::vector<value> analyse(const std::vector<document>& documents, const window_definition& window,
                           const evaluation_context& context) {
    std::map<std::vector<value>, partition, keys_less> partitions;
    std::vector<value> arguments(documents.size());
    const ranking_function ranking = find_ranking(window._function);
    const value argument = ranking ? value() : window_argument(window._argument);
    for (size_t i = 0; i < documents.size(); ++i) {
        const bson_t* row = documents[i].get();
        std::vector<value> partition_key;
        for (const value& member : window._partition) partition_key.push_back(evaluate(member, row, context));
        partition& rows = partitions[partition_key];
        rows._rows.push_back(i);
        std::vector<value> order_key;
        for (const value& member : window._order) order_key.push_back(evaluate(member, row, context));
        rows._keys.push_back(std::move(order_key));
        if (!ranking) arguments[i] = evaluate(argument, row, context);
    }
    std::vector<value> out(documents.size());
    for (auto& [key, rows] : partitions) {
        // Window order: stable, so peers keep the order they came in.
        std::vector<size_t> order(rows._rows.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return compare_keys(rows._keys[a], rows._keys[b], window._ascending) < 0;
        });
        partition sorted;
        std::vector<value> sorted_arguments;
        for (size_t position : order) {
            sorted._rows.push_back(rows._rows[position]);
            sorted._keys.push_back(rows._keys[position]);
            sorted_arguments.push_back(arguments[rows._rows[position]]);
        }
        std::vector<value> results =
            ranking ? ranking(sorted, window) : aggregate_frames(sorted, window, sorted_arguments);
        for (size_t position = 0; position < sorted._rows.size(); ++position)
            out[sorted._rows[position]] = results[position];
    }
    return out;
}

}  // namespace

void window_stage(std::vector<document>& documents, const bson_iter_t* operand, const stage_context& context) {
    document body = stage_document(operand, "$window");
    std::vector<window_definition> windows;
    document projection;
    bool has_projection = false;
    bson_iter_t member;
    bson_iter_init(&member, body.get());
    while (bson_iter_next(&member)) {
        const std::string key = bson_iter_key(&member);
        if (key == "$analyze" && BSON_ITER_HOLDS_ARRAY(&member)) {
            bson_iter_t entry;
            bson_iter_recurse(&member, &entry);
            while (bson_iter_next(&entry)) windows.push_back(read_analyze(&entry));
        } else if (key == "$project") {
            projection = stage_document(&member, "$project");
            has_projection = true;
        } else {
            throw bad_stage("$window does not take " + key);
        }
    }
    if (windows.empty()) throw bad_stage("$window needs an $analyze array");

    std::vector<std::vector<value>> results;
    for (const window_definition& window : windows) results.push_back(analyse(documents, window, context._evaluation));
    for (size_t i = 0; i < documents.size(); ++i) {
        document row =
            has_projection ? project(documents[i].get(), projection.get(), context._evaluation) : documents[i];
        for (size_t s = 0; s < windows.size(); ++s) results[s][i].append_to(row.get(), windows[s]._name);
        documents[i] = std::move(row);
    }
}

}  // namespace standin
