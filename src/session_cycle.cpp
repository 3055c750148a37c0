// The packet loop of a gateway session: one client packet at a time is read, handed to the
// login or run as a command, and answered through the write queue, a long result chunk by
// chunk as the previous chunk has been written.
#include <boost/asio/bind_executor.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <iomanip>
#include <locale>
#include <sstream>

#include "config.h"
#include "exception.h"
#include "log.h"
#include "query/query.h"
#include "response.h"
#include "session.h"
#include "utils/secret_mask.h"
#include "utils/text.h"

namespace tarnelsql {

namespace {

using mysql::protocol::command;

// IPv6 addresses contain colons themselves, so they are put in brackets to keep the port apart:
// ::1 with port 3307 gives "[::1]:3307". The classic locale keeps a global locale with digit
// grouping from printing that port as "3,307".
std::string endpoint_text(const boost::asio::ip::tcp::endpoint& endpoint) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    if (endpoint.address().is_v6()) {
        out << "[" << endpoint.address().to_string() << "]:" << endpoint.port();
    } else {
        out << endpoint.address().to_string() << ":" << endpoint.port();
    }
    return out.str();
}

// Lower-case hex digits without a prefix, 31 giving "1f"; execute_command puts the "0x" in front.
std::string hex_text(unsigned value) {
    std::ostringstream out;
    out << std::hex << value;
    return out.str();
}

}  // namespace

// Needs a connected socket, since remote_endpoint() throws otherwise, and a session already owned
// by a shared_ptr, since the handlers take weak or shared pointers to it. The timer starts before
// the handshake so that the handshake counts towards the login time.
void session::start() {
    _endpoint = endpoint_text(_socket.remote_endpoint());
    LOG(INFO) << _endpoint << " session started";
    start_login_timer();
    do_handshake();
}

void session::start_login_timer() {
    _login_timer.expires_after(LOGIN_TIMEOUT);
    // A weak pointer, so that a waiting timer does not keep a finished session alive for the rest
    // of LOGIN_TIMEOUT.
    std::weak_ptr<session> weak = weak_from_this();
    _login_timer.async_wait(boost::asio::bind_executor(_strand, [weak](const boost::system::error_code& ec) {
        auto self = weak.lock();
        // Nothing here cancels the timer when the login succeeds, so it may fire in a healthy
        // session; the _authenticated test makes that harmless.
        if (!self || ec == boost::asio::error::operation_aborted || self->_authenticated || self->_ended) return;
        LOG(ERROR) << self->_endpoint << " login not completed in time";
        self->end(true);
        self->close_socket();
    }));
}

// The error_code overloads keep a peer that has already gone from raising an exception. Closing
// also makes pending reads and writes complete with an error, which lets their handlers release
// the session.
void session::close_socket() {
    boost::system::error_code ignored;
    _socket.shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
    _socket.close(ignored);
}

// Every completion runs on the strand: the socket object is then never used by two threads
// at once, reads and writes included.
void session::do_read_header() {
    // The handler holds this shared pointer, so the session lives at least until the read
    // completes.
    auto self = shared_from_this();
    _read_buf->prepare_to_read_header();
    boost::asio::async_read(_socket, _read_buf->header(),
                            boost::asio::bind_executor(_strand, [self](const boost::system::error_code& ec,
                                                                       std::size_t) { self->on_header(ec); }));
}

void session::on_header(const boost::system::error_code& ec) {
    // A client that said COM_QUIT may close before our OK reached it.
    if (ec == boost::asio::error::eof || (_quitting && ec == boost::asio::error::connection_reset)) {
        // The peer closing between two packets is the normal end of a session, so it is not logged
        // as an error.
        end(false);
        return;
    }
    if (ec) {
        if (!_ended) LOG(ERROR) << _endpoint << " Error reading header: " << ec.message();
        end(true);
        return;
    }
    // The session may have ended while the read was pending, for example by a timer; the loop
    // stops here by not starting another read.
    if (_ended) return;
    // Before the login nobody may make the session hold a large buffer.
    if (!_authenticated && _read_buf->body_length() > MAX_LOGIN_PACKET) {
        LOG(ERROR) << _endpoint << " packet of " << _read_buf->body_length() << " bytes refused before login";
        end(true);
        close_socket();
        return;
    }
    do_read_body();
}

void session::do_read_body() {
    auto self = shared_from_this();
    _read_buf->prepare_to_read_body();
    boost::asio::async_read(_socket, _read_buf->body(),
                            boost::asio::bind_executor(_strand, [self](const boost::system::error_code& ec,
                                                                       std::size_t) { self->on_body(ec); }));
}

void session::on_body(const boost::system::error_code& ec) {
    if (ec) {
        if (!_ended) LOG(ERROR) << _endpoint << " Error while reading body: " << ec.message();
        end(true);
        log::flush();
        return;
    }
    if (_ended) return;
    if (!_authenticated) {
        handle_authentication();
        // A login may take more than one packet: while _login_request is set the next packet is
        // read and comes back to handle_authentication. With neither flag set the login has
        // failed.
        if (_authenticated || _login_request) {
            do_read_header();
        } else {
            LOG(ERROR) << _endpoint << " authentication failed";
            end(true);
        }
        log::flush();
        return;
    }
    // A packet of exactly the maximum size announces another one, and the first shorter packet
    // ends the command. With sizes maximum, maximum and 10 bytes, the first two only set
    // _continuing and the third triggers the refusal, so the client gets one answer for the whole
    // command.
    if (_read_buf->body_length() == mysql::buffer::max_packet_size) {
        // The payload goes on in the next packet; none of its parts is run as a command.
        _continuing = true;
        do_read_header();
        log::flush();
        return;
    }
    if (_continuing) {
        _continuing = false;
        answer_oversized(_read_buf);
    } else {
        execute(_read_buf);
    }
    // One large command must not make the session keep its size for the rest of its life.
    _read_buf->release_above(KEPT_READ_BUFFER);
    // A command that comes while this answer streams waits until it has been written.
    if (_response) {
        _read_after_reply = true;
    } else if (!_ended) {
        do_read_header();
    }
    log::flush();
}

namespace {

// Turns an exception into an error answer by its dynamic type, which is why it must be passed by
// reference. The gateway's own exceptions and the driver's have their own constructors; anything
// else is logged and answered as error 1105 with state HY000.
response::pointer error_for(session& s, const std::exception& e) {
    if (const auto* own = dynamic_cast<const tarnelsql::exception*>(&e))
        return std::make_unique<response::error>(s, *own);
    if (const auto* driver = dynamic_cast<const mongocxx::exception*>(&e))
        return std::make_unique<response::error>(s, *driver);
    LOG(ERROR) << s.client() << " unexpected error: " << utils::log_text(e.what(), utils::statement_log_limit);
    return std::make_unique<response::error>(s, 1105, "HY000", std::string("Unexpected error: ") + e.what());
}

}  // namespace

// Activity is noted after failed commands too, because run_command turns standard exceptions into
// error answers instead of passing them on.
void session::execute(const mysql::buffer::pointer& request) {
    run_command(request);
    note_activity();
}

void session::run_command(const mysql::buffer::pointer& request) {
    // A lost backend login is renewed before the next command rather than at the moment of the
    // loss. If that fails, the command is not run.
    if (_backend_login_lost) {
        try {
            renew_backend_login();
        } catch (const std::exception& e) {
            LOG(ERROR) << _endpoint << " backend login after a lost connection failed: " << e.what();
            _response = error_for(*this, e);
            // The answer has to be queued before end(): send_response_buffer sends nothing once
            // _ended is set.
            send_reply(request);
            end(true);
            return;
        }
    }
    try {
        verify_backend_version();
        execute_command(request);
        log::flush();
        // COM_QUIT leaves no _response, and send_reply would answer it with a made-up error.
        if (!_quitting) send_reply(request);
        return;
    } catch (const mongocxx::exception& e) {
        // Driver exceptions have a handler of their own because the session must also learn that
        // the backend failed; for other exceptions the error answer is enough.
        backend_failed(e);
        _response = error_for(*this, e);
    } catch (const std::exception& e) {
        // This also catches a failure while the first chunk is built. Nothing of that result has
        // been queued yet, so the error can simply take its place.
        _response = error_for(*this, e);
    }
    try {
        send_reply(request);
    } catch (const std::exception& e) {
        LOG(ERROR) << _endpoint << " error answer could not be sent: " << e.what();
        end(true);
    }
}

void session::execute_command(const mysql::buffer::pointer& request) {
    _last = std::chrono::steady_clock::now();
    const command cmd = request->command();
    switch (cmd) {
        case command::quit: quit(); break;
        case command::refresh:
        case command::ping: _response = std::make_unique<response::ok>(*this); break;
        case command::init_db:
            // use() comes before the OK is made, so a database it rejects by throwing is answered
            // with an error instead.
            use(request->to_string(request->payload(), request->body_end()));
            _response = std::make_unique<response::ok>(*this);
            break;
        case command::query: execute_query(request->to_string(request->payload(), request->body_end())); break;
        case command::field_list: {
            if (!database_selected()) throw no_database_selected();
            const std::string table = request->to_string(request->payload());
            // The payload is the table name, one terminating byte, then the column pattern up to
            // the end of the body. For the table "orders" the pattern starts at offset 7.
            const auto wild_begin = request->payload() + table.size() + 1;
            std::string wild = request->to_string(wild_begin, request->body_end());
            _response = std::make_unique<response::field_list>(*this, table, std::move(wild));
            break;
        }
        case command::statistics: _response = std::make_unique<response::statistics>(*this, status_line()); break;
        case command::stmt_prepare:
        case command::stmt_execute:
        case command::stmt_send_long_data:
        case command::stmt_close:
        case command::stmt_reset: throw not_supported("Prepared Statements");
        case command::set_option: {
            // Only "multi statements off" (1) is accepted; a packet without the option byte too is refused.
            if (request->body_length() >= 2 && request->read_fixlen_int(request->payload(), 1) == 1) {
                _response = std::make_unique<response::eof>(*this);
                break;
            }
            throw not_supported("Multi Statement Capability");
        }
        default: {
            const std::string number = "0x" + hex_text(static_cast<unsigned>(cmd));
            LOG(ERROR) << _endpoint << " Command " << number << " is not implemented in this server";
            throw not_supported("Command " + number);
        }
    }
}

std::string session::status_line() const {
    // As MySQL words it; the gateway keeps no count of slow queries or open tables.
    const auto uptime =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - _config->started()).count();
    const std::uint64_t questions = query::query::statements_taken();
    std::ostringstream line;
    // The average is questions divided by whole seconds: 90 questions in 60 seconds print as
    // 1.500. In the first second uptime is 0, and 0.000 is printed instead of dividing by it.
    line << "Uptime: " << uptime << "  Threads: " << _config->session_count() << "  Questions: " << questions
         << "  Slow queries: 0  Opens: 0  Open tables: 0  Queries per second avg: " << std::fixed
         << std::setprecision(3) << (uptime > 0 ? static_cast<double>(questions) / static_cast<double>(uptime) : 0.0);
    return line.str();
}

void session::quit() {
    // As MySQL: no answer; what is already queued still goes out, then the connection closes.
    _quitting = true;
    end(false);
    // With packets still queued, on_write closes the socket after the last of them.
    if (_write_msgs.empty()) close_socket();
}

void session::execute_query(const std::string& sql) {
    note_activity(sql);
    // A statement that fails to build leaves the previous one in place.
    auto statement = std::make_unique<query::query>(*this, sql, false);
    // The query is kept as a member because its response may take several chunks, long after this
    // call has returned; on_write drops both together.
    _query = std::move(statement);
    _response = _query->get_response();
}

void session::answer_oversized(const mysql::buffer::pointer& request) {
    LOG(ERROR) << _endpoint << " command of 16 MiB or more refused";
    _response = std::make_unique<response::error>(*this, not_supported("Commands of 16 MiB or more"));
    send_reply(request);
}

void session::send_reply(const mysql::buffer::pointer& request) {
    // The client waits for an answer to its command, so a command that produced none gets an error
    // rather than silence.
    if (!_response) _response = std::make_unique<response::error>(*this, 1105, "HY000", "No answer to the command");
    _response->reply_to(request);
    send_response_buffer();
}

// Builds and queues one chunk. send_reply calls it for the first and on_write for each later one
// once the queue is empty, so the chunks of a long result do not pile up in memory.
void session::send_response_buffer() {
    if (_ended) return;
    _response->build_response();
    deliver(_response->get_buffer());
    _response->clear();
}

void session::deliver(mysql::buffer::pointer buffer) {
    if (_ended) return;
    // Must be read before the push. A non-empty queue means that a write is under way and on_write
    // will go on with the next buffer; a second async_write at the same time could mix the bytes
    // of two packets.
    const bool idle = _write_msgs.empty();
    _write_msgs.push_back(std::move(buffer));
    if (idle) do_write();
}

void session::do_write() {
    auto self = shared_from_this();
    // While a client does not read, its answer waits here and the backend's cursor is not read
    // further; a client that does not read for WRITE_TIMEOUT ends its session.
    _write_timer.expires_after(WRITE_TIMEOUT);
    std::weak_ptr<session> weak = self;
    _write_timer.async_wait(boost::asio::bind_executor(_strand, [weak](const boost::system::error_code& ec) {
        auto writer = weak.lock();
        // An aborted wait is the usual case, since on_write cancels the timer when the buffer has
        // gone out.
        if (!writer || ec == boost::asio::error::operation_aborted || writer->_ended) return;
        LOG(ERROR) << writer->_endpoint << " client did not read its answer in time";
        writer->end(true);
        writer->close_socket();
    }));
    // The buffer stays at the front of the queue during the write, because Asio needs its memory
    // until completion; on_write pops it.
    boost::asio::async_write(_socket, _write_msgs.front()->data(),
                             boost::asio::bind_executor(_strand, [self](const boost::system::error_code& ec,
                                                                        std::size_t) { self->on_write(ec); }));
}

void session::on_write(const boost::system::error_code& ec) {
    _write_timer.cancel();
    if (ec) {
        // A client that has said COM_QUIT may be gone already, so a failed write is then not
        // reported as an error.
        if (_quitting) {
            end(false);
            return;
        }
        if (!_ended) LOG(ERROR) << _endpoint << " error during write: " << ec.message();
        end(true);
        return;
    }
    _write_msgs.pop_front();
    if (!_write_msgs.empty()) {
        do_write();
        return;
    }
    if (_quitting) {
        close_socket();
        return;
    }
    // Without a _response the packets just written were no command's answer, and there is no
    // result to continue.
    if (!_response) return;
    if (!_response->done()) {
        try {
            send_response_buffer();
        } catch (const std::exception& e) {
            // Earlier chunks have already reached the client, so unlike in run_command an error
            // answer can no longer replace the result, and the session ends.
            LOG(ERROR) << _endpoint << " error while sending a result: " << e.what();
            end(true);
        }
        return;
    }
    // The response goes before the query it was taken from, the reverse of the order in which
    // execute_query made them.
    _response.reset();
    _query.reset();
    note_activity();
    if (_read_after_reply) {
        _read_after_reply = false;
        if (!_ended) do_read_header();
    }
}

}  // namespace tarnelsql
