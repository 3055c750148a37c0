// The login of a gateway session: the native-password challenge against the stored hash of
// the user, then, for every user but root, the backend login as that user.
#include <cstdint>

#include "bsoncxx/builder.h"
#include "config.h"
#include "exception.h"
#include "log.h"
#include "mysql/auth.h"
#include "mysql/protocol/handshake.h"
#include "response.h"
#include "session.h"
#include "utils/backend.h"
#include "utils/text.h"

namespace tarnelsql {

namespace auth = mysql::protocol::auth;
using mysql::protocol::handshake::auth_switch_response;
using mysql::protocol::handshake::login_request;

void session::do_handshake() {
    _handshake = std::make_shared<mysql::buffer>(0);
    _handshake->store_handshake(_connection_id);
    deliver(_handshake);
    do_read_header();
}

void session::handle_authentication() {
    response::pointer answer;
    try {
        // The greeting was packet 0 and an authentication switch request packet 2: the
        // client's answers are 1 and 3.
        const std::uint8_t expected = _login_request ? 3 : 1;
        if (_read_buf->read_fixlen_int(3, 1) != expected) {
            _login_request.reset();
            throw packets_out_of_order();
        }
        answer = _login_request ? handle_auth_switch_response() : handle_login_request();
    } catch (const tarnelsql::exception& e) {
        answer = std::make_unique<response::error>(*this, e);
    } catch (const mongocxx::exception& e) {
        // The backend failed, not the password: the client is told so.
        LOG(ERROR) << _endpoint << " backend failure during login: " << utils::log_text(e.what());
        _config->login_outage().note(e);
        answer = std::make_unique<response::error>(*this, e);
    } catch (const std::exception& e) {
        LOG(ERROR) << _endpoint << " Exception while authenticating: " << utils::log_text(e.what());
        answer = std::make_unique<response::error>(*this, access_denied(_username, true));
    }
    answer->reply_to(_read_buf);
    answer->build_response();
    deliver(answer->get_buffer());
    if (_authenticated) _login_timer.cancel();
    log::flush();
}

response::pointer session::handle_login_request() {
    auto request = std::make_unique<login_request>(_read_buf);
    LOG(DEBUG) << request->to_string();
    // Named in the access-denied answer of a failure that is no error of our own family.
    _username = request->username;
    if (request->auth_plugin_name != "mysql_native_password") {
        _login_request = std::move(request);
        return std::make_unique<response::auth_switch_request>(*this, _handshake->get_salt());
    }
    return authenticate(*request, request->auth_data);
}

response::pointer session::handle_auth_switch_response() {
    const auth_switch_response answer(_read_buf);
    LOG(DEBUG) << "AUTH SWITCH RESPONSE";
    const std::unique_ptr<login_request> request = std::move(_login_request);
    return authenticate(*request, answer.auth_data);
}

response::pointer session::authenticate(const login_request& request, const auth::bytes& auth_data) {
    if (auth_data.empty()) throw access_denied(request.username, false);
    // A native-password proof is exactly one SHA1 digest long: nothing more is ignored.
    if (auth_data.size() != auth::SHA1_LEN) throw access_denied(request.username, true);
    // Every login asks the backend (the user, the catalogue): one that just failed to answer
    // is not waited for again by each login queued behind it.
    _config->login_outage().check();
    check_pw(_handshake->get_salt(), auth_data, request.username);
    backend_authenticate(request.username);
    _username = request.username;
    // The session counts as logged in only once everything the login does has succeeded:
    // a failure here ends the connection after its error packet.
    use(request.database.empty() ? std::string(DEFAULT_DATABASE) : request.database);
    _authenticated = true;
    LOG(INFO) << _endpoint << " Logged in as " << utils::log_text(_username, utils::log_name_limit);
    note_activity();
    return std::make_unique<response::ok>(*this);
}

bool session::check_pw(const std::string& challenge, const auth::bytes& auth_data, const std::string& username) {
    const auth::auth_t hash = get_pwhash(username);
    if (challenge.size() < auth::SHA1_LEN || auth_data.size() < auth::SHA1_LEN) throw access_denied(username, true);
    auth::sha1_t scramble{};
    auth::sha1_t response{};
    std::copy_n(challenge.begin(), auth::SHA1_LEN, scramble.begin());
    std::copy_n(auth_data.begin(), auth::SHA1_LEN, response.begin());
    if (!auth::verify_response(scramble, response, hash)) throw access_denied(username, true);
    return true;
}

auth::auth_t session::get_pwhash(const std::string& username) {
    // No user store holds a longer name (128 characters of at most 4 bytes) or one that is not
    // UTF-8: such a name is refused before it reaches the backend and its log lines.
    constexpr std::size_t max_user_name_bytes = 512;
    if (username.size() > max_user_name_bytes || !utils::is_utf8(username)) throw access_denied(username, true);
    std::string text;
    if (username == "root") {
        text = _config->get_root_pwhash();
    } else {
        const auto user = backend_get_user(username);
        text = std::string(user.view()["customData"]["mysql_hash"].get_utf8().value);
    }
    // Only exactly 40 hexadecimal digits are a stored hash.
    if (!text.empty() && !auth::is_sha1(text)) throw std::runtime_error("Stored password hash is not valid");
    return auth::from_string<auth::sha1_t>(text);
}

bool session::backend_authenticate(const std::string& username) {
    // Root keeps the identity of the connection string.
    if (username == "root") return true;
    using bsoncxx::builder::basic::kvp;
    using bsoncxx::builder::basic::make_document;
    const auto admin = _client.database("admin");
    const auto nonce_reply = utils::run_tarneld_command(admin, make_document(kvp("getnonce", true)).view());
    const std::string nonce(nonce_reply.view()["nonce"].get_utf8().value);
    const auto user = backend_get_user(username);
    const std::string credential(user.view()["credentials"]["MONGODB-CR"].get_utf8().value);
    const std::string key = auth::to_string(auth::md5(nonce + username + credential));
    utils::run_tarneld_command(admin, make_document(kvp("authenticate", 1), kvp("user", username), kvp("nonce", nonce),
                                                    kvp("mechanism", "MONGODB-CR"), kvp("key", key))
                                          .view());
    return true;
}

void session::renew_backend_login() {
    LOG(INFO) << _endpoint << " renewing the backend login of " << utils::log_text(_username, utils::log_name_limit)
              << " after a lost connection";
    backend_authenticate(_username);
    _backend_login_lost = false;
}

}  // namespace tarnelsql
