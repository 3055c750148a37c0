#include "utils/uri.h"

#include <uriparser/Uri.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "mongocxx/uri.h"
#include "utils/file_text.h"
#include "utils/text.h"

namespace tarnelsql::utils {

namespace {

const char* const certfile = "certfile";

// The pieces of a connection string as libmongoc splits it: "scheme://", then up to the first
// "/" the optional "user[:password]@" and the hosts, then the database and after the first "?"
// the options. Offsets into the text; the options end at a "#", which libmongoc never sees.
struct parts {
    std::string text;
    std::size_t authority = 0;                                   // first character after "://"
    std::size_t userinfo = std::string::npos, userinfo_end = 0;  // npos: no "user@" part
    std::size_t query = std::string::npos, query_end = 0;        // npos: no "?"
};

parts parse(const std::string& text) {
    parts p;
    p.text = text;
    const std::size_t scheme_end = text.find("://");
    if (scheme_end == std::string::npos) throw std::runtime_error("Invalid connection string: no scheme");
    p.authority = scheme_end + 3;
    const std::size_t slash = std::min(text.find('/', p.authority), text.size());
    const std::size_t at = text.find('@', p.authority);
    if (at < slash) {
        p.userinfo = p.authority;
        p.userinfo_end = at;
    }
    const std::size_t question = text.find('?', slash);
    if (question != std::string::npos) {
        p.query = question + 1;
        p.query_end = std::min(text.find('#', p.query), text.size());
    }
    return p;
}

// The password as libmongoc reads it from the string's user information and hosts; throws
// when libmongoc refuses that part (its message never repeats the text).
std::string password_of(const parts& p) {
    const std::size_t end = p.query == std::string::npos ? p.text.size() : p.query - 1;
    return mongocxx::uri(p.text.substr(0, end)).password();
}

std::size_t offset(const std::string& text, const char* p) { return static_cast<std::size_t>(p - text.data()); }

// Decodes one name or value of the query as a form does: "+" is a blank, %XX a byte.
std::string decode(std::string text) {
    if (text.empty()) return text;
    const char* end = uriUnescapeInPlaceExA(text.data(), URI_TRUE, URI_BR_DONT_TOUCH);
    text.resize(offset(text, end));
    return text;
}

// Everything but the unreserved characters is escaped, so a reader that decodes the
// password gets exactly the text that was set.
std::string encode(const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

struct parameter {
    std::string raw;    // as written, kept for the rebuilt string
    std::string name;   // decoded
    std::string value;  // decoded
};

std::vector<parameter> parameters(const parts& p) {
    std::vector<parameter> list;
    if (p.query == std::string::npos) return list;
    std::string query = p.text.substr(p.query, p.query_end - p.query);
    std::size_t start = 0;
    while (start <= query.size()) {
        std::size_t amp = query.find('&', start);
        if (amp == std::string::npos) amp = query.size();
        std::string raw = query.substr(start, amp - start);
        if (!raw.empty()) {
            std::size_t eq = raw.find('=');
            std::string name = decode(raw.substr(0, eq));
            std::string value = eq == std::string::npos ? "" : decode(raw.substr(eq + 1));
            list.push_back({raw, name, value});
        }
        start = amp + 1;
    }
    return list;
}

bool has_parameter(const std::vector<parameter>& list, const std::string& name) {
    for (const auto& param : list)
        if (param.name == name) return true;
    return false;
}

// The text with the query replaced by the parameters other than `name`; no "?" when none remain.
std::string remove_search_parameter(const parts& p, const std::string& name) {
    std::vector<parameter> list = parameters(p);
    if (!has_parameter(list, name)) return p.text;
    std::string query;
    for (const auto& param : list) {
        if (param.name == name) continue;
        if (!query.empty()) query += '&';
        query += param.raw;
    }
    std::size_t question = p.query - 1;
    return p.text.substr(0, question) + (query.empty() ? "" : "?" + query) + p.text.substr(p.query_end);
}

// A password file holds a line or a few: more is a mistake, such as naming a device.
constexpr std::size_t max_password_file_bytes = 65536;

std::string read_password(const std::string& file) {
    // A file that cannot be read gives an empty password, silently.
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec) || !std::ifstream(file)) return "";
    std::istringstream in;
    try {
        in.str(file_text(file, max_password_file_bytes));
    } catch (const std::runtime_error& e) {
        throw std::runtime_error("the certfile " + file + " cannot be read: " + e.what());
    }
    std::string password, line, separator;
    while (std::getline(in, line)) {
        password += separator + line;
        separator = "\\n";
    }
    return password;
}

// The text with its password set to `password` (the user name kept, the rest as written).
std::string set_password(const parts& p, const std::string& password) {
    std::string user;
    if (p.userinfo != std::string::npos) {
        user = p.text.substr(p.userinfo, p.userinfo_end - p.userinfo);
        user = user.substr(0, user.find(':'));
    }
    std::string rebuilt = password.empty() ? user : user + ":" + encode(password);
    if (p.userinfo != std::string::npos) return p.text.substr(0, p.userinfo) + rebuilt + p.text.substr(p.userinfo_end);
    if (rebuilt.empty()) return p.text;
    return p.text.substr(0, p.authority) + rebuilt + "@" + p.text.substr(p.authority);
}

}  // namespace

std::string manipulate_uri(const std::string& uri) {
    parts p = parse(uri);
    if (!password_of(p).empty()) return uri;
    std::vector<parameter> list = parameters(p);
    std::string file;
    bool found = false;
    for (const auto& param : list) {
        if (param.name == certfile) {
            file = param.value;
            found = true;
            break;
        }
    }
    if (!found) return uri;
    std::string with_password = set_password(p, read_password(expand(file)));
    return remove_search_parameter(parse(with_password), certfile);
}

std::string sanitize_uri(const std::string& uri) {
    parts p = parse(uri);
    std::string text = p.text;
    if (p.userinfo != std::string::npos)
        text = text.substr(0, p.userinfo) + text.substr(p.userinfo_end + 1);  // drops the "@" too
    return remove_search_parameter(parse(text), certfile);
}

}  // namespace tarnelsql::utils
