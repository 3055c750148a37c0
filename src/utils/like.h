#pragma once
// SQL LIKE patterns: as regular expressions for the server, and matched here by
// a small automaton (std::regex backtracks exponentially on patterns such as
// '%_%_%_%_%_%_%#').
#include <string>
#include <string_view>
#include <vector>

namespace tarnelsql::utils {

// A compiled LIKE pattern: "%" any run, "_" any one character, a backslash makes the
// next character literal; ASCII letters match in either case.
class like_matcher {
public:
    // Throws std::regex_error (error_escape) for a pattern that ends in a lone backslash.
    explicit like_matcher(const std::string& like);

    // Whether the whole of name matches; time is proportional to pattern × name.
    bool matches(std::string_view name) const;

private:
    enum class kind { literal, any_one, any_run };
    struct token {
        kind what;
        char c;
    };
    std::vector<token> _tokens;
};

// Body of a server regular expression (used with the option "i"): "%word%" gives the
// word unanchored, anything else is anchored with ^ and $.
std::string like_to_regex_base(const std::string& like);

// "/" + like_to_regex_base(like) + "/i", the pattern argument of "$regex".
std::string like_to_regex(const std::string& like);

// The pattern as an unanchored regular expression text.
std::string like_to_std_regex_string(const std::string& like);

// The matcher that the program's own LIKE filters use against whole names.
like_matcher like_to_std_regex(const std::string& like);

}  // namespace tarnelsql::utils
