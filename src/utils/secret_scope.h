#pragma once
// Expression texts in debug lines show literals as written. While a statement that holds a
// password is being modelled or built on this thread, those lines leave the texts out.
#include <string>

namespace tarnelsql::utils {

class secret_scope {
public:
    // Active for its lifetime when `holds_secret` is true; scopes nest.
    explicit secret_scope(bool holds_secret);
    ~secret_scope();
    secret_scope(const secret_scope&) = delete;
    secret_scope& operator=(const secret_scope&) = delete;

private:
    bool _counted;
};

// `text` fit for one log line (utils::log_text), or a placeholder while a secret_scope is
// active on this thread.
std::string shown(const std::string& text);

}  // namespace tarnelsql::utils
