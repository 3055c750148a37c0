/*
 * Lists the rewrites to try, names them for messages and checks that the README states each
 * difference they stand for. The four bits in declared_rewrites follow the field order of rewrite,
 * as do the parts of a name.
 */
#include "declared.h"

#include <fstream>
#include <sstream>

namespace differential {

namespace {

// The words of README.md that declare each difference.
const std::vector<std::string> readme_lines = {
    "SUM over only NULLs gives 0",
    "Texts compare by their bytes",
    "Division and AVG give the backend's double",
    "UPPER and LOWER change ASCII letters only",
};

}  // namespace

std::vector<rewrite> declared_rewrites() {
    std::vector<rewrite> out;
    // Single bits go first, then 3, 5, 6, 7, 9 and so on: 6 & 5 is 4 and stays, 8 & 7 is 0 and is
    // already listed.
    std::vector<int> order = {1, 2, 4, 8};
    for (int bits = 3; bits < 16; ++bits)
        if ((bits & (bits - 1)) != 0) order.push_back(bits);
    for (int bits : order) out.push_back({(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0});
    return out;
}

std::string rewrite_name(const rewrite& r) {
    std::string out;
    if (r._exact_texts) out += "texts by their bytes";
    if (r._double_division) out += std::string(out.empty() ? "" : ", ") + "division in doubles";
    if (r._sums_of_nulls) out += std::string(out.empty() ? "" : ", ") + "SUM of NULLs is 0";
    if (r._ascii_case) out += std::string(out.empty() ? "" : ", ") + "UPPER and LOWER of ASCII letters";
    return out;
}

std::vector<std::string> missing_readme_lines(const std::string& readme_path) {
    std::ifstream in(readme_path);
    std::ostringstream text;
    // A file that cannot be opened leaves the text empty, so all four lines come back as missing.
    text << in.rdbuf();
    std::vector<std::string> missing;
    for (const std::string& line : readme_lines)
        if (text.str().find(line) == std::string::npos) missing.push_back(line);
    return missing;
}

}  // namespace differential
