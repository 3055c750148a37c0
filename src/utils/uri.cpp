#include "utils/uri.h"

#include <uriparser/Uri.h>

#include <fstream>
#include <stdexcept>
#include <vector>

#include "utils/text.h"

namespace tarnelsql::utils {

namespace {

const char* const certfile = "certfile";

// The pieces of a parsed connection string, as offsets into its text.
struct parts {
    std::string text;
    bool has_host = false;
    std::size_t authority = 0;                            // first character after "//"
    std::size_t userinfo = std::string::npos, userinfo_end = 0;  // npos: no "user@" part
    std::size_t query = std::string::npos, query_end = 0;        // npos: no "?"
};

std::size_t offset(const std::string& text, const char* p) { return static_cast<std::size_t>(p - text.data()); }

parts parse(const std::string& text) {
    UriUriA uri;
    const char* error_pos = nullptr;
    if (uriParseSingleUriExA(&uri, text.data(), text.data() + text.size(), &error_pos) != URI_SUCCESS) {
        // The text may hold a password: name the position, never the text.
        throw std::runtime_error("Invalid connection string (error at character " +
                                 std::to_string(offset(text, error_pos) + 1) + ")");
    }
    parts p;
    p.text = text;
    p.has_host = uri.hostText.first != nullptr;
    if (p.has_host) {
        std::size_t pos = uri.scheme.first ? offset(text, uri.scheme.afterLast) + 1 : 0;
        p.authority = text.compare(pos, 2, "//") == 0 ? pos + 2 : pos;
    }
    if (uri.userInfo.first) {
        p.userinfo = offset(text, uri.userInfo.first);
        p.userinfo_end = offset(text, uri.userInfo.afterLast);
    }
    if (uri.query.first) {
        p.query = offset(text, uri.query.first);
        p.query_end = offset(text, uri.query.afterLast);
    }
    uriFreeUriMembersA(&uri);
    return p;
}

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
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '.' || c == '_' || c == '~';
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
    std::string raw;   // as written, kept for the rebuilt string
    std::string name;  // decoded
    std::string value; // decoded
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

std::string read_password(const std::string& file) {
    std::ifstream in(file);
    std::string password, line, separator;
    while (std::getline(in, line)) {
        password += separator + line;
        separator = "\\n";
    }
    return password;
}

// The text with its password set to `password` (the user name kept).
std::string set_password(const parts& p, const std::string& password) {
    if (!p.has_host) return p.text;  // nothing to hold a password
    std::string userinfo;
    if (p.userinfo != std::string::npos) {
        userinfo = p.text.substr(p.userinfo, p.userinfo_end - p.userinfo);
        userinfo = userinfo.substr(0, userinfo.find(':'));
    }
    std::string rebuilt = password.empty() ? userinfo : userinfo + ":" + encode(password);
    if (p.userinfo != std::string::npos)
        return p.text.substr(0, p.userinfo) + rebuilt + p.text.substr(p.userinfo_end);
    if (rebuilt.empty()) return p.text;
    return p.text.substr(0, p.authority) + rebuilt + "@" + p.text.substr(p.authority);
}

std::string password_of(const parts& p) {
    if (p.userinfo == std::string::npos) return {};
    std::string userinfo = p.text.substr(p.userinfo, p.userinfo_end - p.userinfo);
    std::size_t colon = userinfo.find(':');
    return colon == std::string::npos ? "" : userinfo.substr(colon + 1);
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
    // A file that cannot be read gives an empty password, silently.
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
