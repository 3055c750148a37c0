#pragma once
// MongoDB wire-protocol framing: the legacy OP_QUERY/OP_REPLY pair that drivers use for the
// first handshake, and OP_MSG for everything after it.
#include <cstdint>
#include <string>

#include "document.h"

namespace standin {

constexpr int32_t op_reply = 1;
constexpr int32_t op_query = 2004;
constexpr int32_t op_msg = 2013;

constexpr size_t header_size = 16;
constexpr int32_t max_message_size = 48000000;

struct message_header {
    int32_t length = 0;
    int32_t request_id = 0;
    int32_t response_to = 0;
    int32_t op_code = 0;
};

struct request {
    message_header header;
    bool legacy = false;        // OP_QUERY: answer with OP_REPLY
    bool more_to_come = false;  // OP_MSG flag: the client expects no reply
    std::string database;       // "$db" of OP_MSG, the part before ".$cmd" of OP_QUERY
    document body;              // the command; OP_MSG document sequences appended as arrays
};

message_header parse_header(const uint8_t* bytes);

// Parses the bytes after the header; throws std::runtime_error on a malformed message.
request parse_request(const message_header& header, const uint8_t* bytes, size_t size);

std::string build_op_reply(int32_t request_id, int32_t response_to, const bson_t* reply);
std::string build_op_msg(int32_t request_id, int32_t response_to, const bson_t* reply);

}  // namespace standin
