// Every "$word" the translator prints in tests/golden/**/*.out is known to the stand-in: a
// stage, an accumulator or window function, a word of a stage's own document, an
// expression operator, a query operator, or extended JSON. A new word in the translator's
// output fails here until the stand-in evaluates it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "accumulators.h"
#include "expression.h"
#include "filter.h"
#include "stages.h"

namespace standin {
namespace {

// Words of extended JSON as the translator prints values.
const std::set<std::string, std::less<>> extended_json = {
    "$date", "$numberLong", "$numberInt", "$numberDouble", "$numberDecimal", "$oid",    "$binary",
    "$type", "$minKey",     "$maxKey",    "$undefined",    "$timestamp",     "$symbol", "$code"};

// The words of the server's own stage documents, and its window functions ("$join",
// "$window", "$group" with "$having", "$sort" with "$orderby", the subquery form).
const std::set<std::string, std::less<>> stage_words = {
    "$having",    "$joined",      "$selector", "$outer",     "$value",      "$analyze", "$over",      "$partitionBy",
    "$orderBy",   "$rows",        "$range",    "$unbounded", "$currentRow", "$orderby", "$rowNumber", "$rank",
    "$denseRank", "$percentRank", "$cumeDist", "$nTile",     "$ns",         "$q",       "$p"};

bool known(std::string_view word) {
    return find_stage(word) || make_accumulator(word) || is_expression_operator(word) || is_query_operator(word) ||
           stage_words.count(word) || extended_json.count(word);
}

// The "$word" keys of a printed file: every quoted text directly followed by a colon.
std::set<std::string> printed_words(const std::string& text) {
    std::set<std::string> words;
    for (size_t at = 0; (at = text.find('"', at)) != std::string::npos;) {
        size_t end = at + 1;
        while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
        size_t after = text.find_first_not_of(" \t\n", end + 1);
        if (after != std::string::npos && text[after] == ':' && end > at + 1 && text[at + 1] == '$')
            words.insert(text.substr(at + 1, end - at - 1));
        at = end + 1;
    }
    return words;
}

TEST(golden_words, every_printed_word_is_known) {
    std::map<std::string, std::string> unknown;  // word -> a file that prints it
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(GOLDEN_DIR)) {
        if (entry.path().extension() != ".out") continue;
        ++files;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        for (const std::string& word : printed_words(text.str()))
            if (!known(word)) unknown.emplace(word, entry.path().string());
    }
    EXPECT_GT(files, 0) << "no golden files under " << GOLDEN_DIR;
    for (const auto& [word, file] : unknown) ADD_FAILURE() << word << " (printed in " << file << ") is unknown";
}

TEST(golden_words, an_unknown_word_is_not_known) {
    EXPECT_FALSE(known("$noSuchOperator"));
    EXPECT_EQ(printed_words(R"({"$a" : {"$b": "$c"}, "d" : ["$e"]})"), (std::set<std::string>{"$a", "$b"}));
}

}  // namespace
}  // namespace standin
