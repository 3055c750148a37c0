#include "utils/text.h"

#include <wordexp.h>

#include <stdexcept>

namespace tarnelsql::utils {

namespace {

std::string trim(const std::string& text) {
    static const char* const blanks = " \t\r\v\f";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

}  // namespace

std::string oneline(const std::string& text) {
    std::string result;
    std::string::size_type start = 0;
    while (true) {
        const auto end = text.find('\n', start);
        result += trim(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        // A run of newlines separates like one.
        start = text.find_first_not_of('\n', end);
        result += ' ';
        if (start == std::string::npos) break;
    }
    return result;
}

std::string expand(const std::string& text) {
    if (text.empty()) return {};
    wordexp_t words{};
    const int rc = wordexp(text.c_str(), &words, WRDE_NOCMD);
    if (rc == WRDE_NOSPACE) wordfree(&words);  // may hold a partial list
    if (rc != 0) return {};
    std::string result = words.we_wordc > 0 ? words.we_wordv[0] : "";
    wordfree(&words);
    return result;
}

std::string get_field_name(int id) {
    if (id < 0) throw std::invalid_argument("Requested negative field index");
    std::string digits = std::to_string(id);
    if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
    return "_" + digits;
}

std::string unique_name(std::set<std::string>& used, const std::string& name) {
    std::string unique = name;
    for (int n = 2; !used.insert(unique).second; ++n) unique = name + "#" + std::to_string(n);
    return unique;
}

}  // namespace tarnelsql::utils
