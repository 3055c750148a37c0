#include "query/statement_bounds.h"

#include <cctype>
#include <string_view>

#include "exception.h"
#include "utils/text.h"

namespace tarnelsql::query {

namespace {

bool is_word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

// The word SELECT outside quotes; comments are counted as text, which only errs high.
int count_selects(const std::string& sql) {
    int count = 0;
    char quote = 0;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (quote) {
            if (c == '\\' && quote != '`')
                ++i;
            else if (c == quote)
                quote = 0;
        } else if (c == '\'' || c == '"' || c == '`') {
            quote = c;
        } else if ((c == 's' || c == 'S') && (i == 0 || !is_word_char(sql[i - 1])) && i + 6 <= sql.size()) {
            const bool word = utils::iequals(std::string_view(sql).substr(i, 6), "select");
            if (word && (i + 6 == sql.size() || !is_word_char(sql[i + 6]))) ++count;
        }
    }
    return count;
}

// Counted SELECTs are six letters with a non-word character between two of them, so a text
// shorter than this cannot hold more of them than the bound.
constexpr std::size_t min_bytes_over_bound = (max_selects + 1) * 7 - 1;

}  // namespace

const std::string& bounded_statement(const std::string& sql) {
    if (sql.size() >= max_statement_bytes) throw not_supported("Statements of 16 MiB or more");
    if (sql.size() >= min_bytes_over_bound && count_selects(sql) > max_selects)
        throw not_supported("Statements with more than " + std::to_string(max_selects) + " SELECTs");
    return sql;
}

}  // namespace tarnelsql::query
