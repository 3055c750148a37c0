#include "wire.h"

#include <cstring>
#include <stdexcept>

namespace standin {
namespace {

constexpr uint32_t checksum_present = 1u << 0;
constexpr uint32_t more_to_come_flag = 1u << 1;

int32_t read_int32(const uint8_t* bytes) {
    uint32_t value;
    std::memcpy(&value, bytes, 4);
    return static_cast<int32_t>(BSON_UINT32_FROM_LE(value));
}

void append_int32(std::string& out, int32_t value) {
    uint32_t little = BSON_UINT32_TO_LE(static_cast<uint32_t>(value));
    out.append(reinterpret_cast<const char*>(&little), 4);
}

void append_int64(std::string& out, int64_t value) {
    uint64_t little = BSON_UINT64_TO_LE(static_cast<uint64_t>(value));
    out.append(reinterpret_cast<const char*>(&little), 8);
}

// Reads a C string at `pos`, moving `pos` past its terminator.
std::string read_cstring(const uint8_t* bytes, size_t size, size_t& pos) {
    const void* end = std::memchr(bytes + pos, 0, size - pos);
    if (!end) throw std::runtime_error("unterminated string in message");
    size_t length = static_cast<const uint8_t*>(end) - (bytes + pos);
    std::string text(reinterpret_cast<const char*>(bytes + pos), length);
    pos += length + 1;
    return text;
}

// Reads one BSON document at `pos`, moving `pos` past it.
document read_document(const uint8_t* bytes, size_t size, size_t& pos) {
    if (size - pos < 5) throw std::runtime_error("truncated document in message");
    int32_t length = read_int32(bytes + pos);
    if (length < 5 || static_cast<size_t>(length) > size - pos)
        throw std::runtime_error("bad document length in message");
    document result = document::adopt(bson_new_from_data(bytes + pos, length));
    pos += length;
    return result;
}

std::string frame(int32_t request_id, int32_t response_to, int32_t op_code, const std::string& payload) {
    std::string out;
    append_int32(out, static_cast<int32_t>(header_size + payload.size()));
    append_int32(out, request_id);
    append_int32(out, response_to);
    append_int32(out, op_code);
    return out + payload;
}

request parse_op_query(request result, const uint8_t* bytes, size_t size) {
    size_t pos = 4;  // flags
    if (size < pos) throw std::runtime_error("truncated OP_QUERY");
    std::string ns = read_cstring(bytes, size, pos);
    pos += 8;  // numberToSkip, numberToReturn
    if (pos > size) throw std::runtime_error("truncated OP_QUERY");
    result.legacy = true;
    result.database = ns.substr(0, ns.find('.'));
    result.body = read_document(bytes, size, pos);
    return result;
}

request parse_op_msg(request result, const uint8_t* bytes, size_t size) {
    if (size < 4) throw std::runtime_error("truncated OP_MSG");
    uint32_t flags = static_cast<uint32_t>(read_int32(bytes));
    result.more_to_come = flags & more_to_come_flag;
    if (flags & checksum_present) {
        if (size < 8) throw std::runtime_error("truncated OP_MSG");
        size -= 4;
    }
    size_t pos = 4;
    bool have_body = false;
    document sequences;
    while (pos < size) {
        uint8_t kind = bytes[pos++];
        if (kind == 0) {
            result.body = read_document(bytes, size, pos);
            have_body = true;
        } else if (kind == 1) {
            if (size - pos < 4) throw std::runtime_error("truncated document sequence");
            int32_t length = read_int32(bytes + pos);
            if (length < 4 || static_cast<size_t>(length) > size - pos)
                throw std::runtime_error("bad document sequence length");
            size_t end = pos + length;
            pos += 4;
            std::string identifier = read_cstring(bytes, end, pos);
            bson_t array;
            bson_append_array_begin(sequences.get(), identifier.c_str(), -1, &array);
            for (uint32_t index = 0; pos < end; ++index) {
                document item = read_document(bytes, end, pos);
                char key_buffer[16];
                const char* key;
                bson_uint32_to_string(index, &key, key_buffer, sizeof key_buffer);
                bson_append_document(&array, key, -1, item.get());
            }
            bson_append_array_end(sequences.get(), &array);
        } else {
            throw std::runtime_error("unknown OP_MSG section kind " + std::to_string(kind));
        }
    }
    if (!have_body) throw std::runtime_error("OP_MSG without a body section");
    bson_concat(result.body.get(), sequences.get());

    bson_iter_t iter;
    if (bson_iter_init_find(&iter, result.body.get(), "$db") && BSON_ITER_HOLDS_UTF8(&iter))
        result.database = bson_iter_utf8(&iter, nullptr);
    return result;
}

}  // namespace

message_header parse_header(const uint8_t* bytes) {
    message_header header;
    header.length = read_int32(bytes);
    header.request_id = read_int32(bytes + 4);
    header.response_to = read_int32(bytes + 8);
    header.op_code = read_int32(bytes + 12);
    return header;
}

request parse_request(const message_header& header, const uint8_t* bytes, size_t size) {
    request result;
    result.header = header;
    if (header.op_code == op_query) return parse_op_query(std::move(result), bytes, size);
    if (header.op_code == op_msg) return parse_op_msg(std::move(result), bytes, size);
    throw std::runtime_error("unsupported opcode " + std::to_string(header.op_code));
}

std::string build_op_reply(int32_t request_id, int32_t response_to, const bson_t* reply) {
    std::string payload;
    append_int32(payload, 0);  // responseFlags
    append_int64(payload, 0);  // cursorID
    append_int32(payload, 0);  // startingFrom
    append_int32(payload, 1);  // numberReturned
    payload.append(reinterpret_cast<const char*>(bson_get_data(reply)), reply->len);
    return frame(request_id, response_to, op_reply, payload);
}

std::string build_op_msg(int32_t request_id, int32_t response_to, const bson_t* reply) {
    std::string payload;
    append_int32(payload, 0);  // flagBits
    payload.push_back('\0');   // section kind 0
    payload.append(reinterpret_cast<const char*>(bson_get_data(reply)), reply->len);
    return frame(request_id, response_to, op_msg, payload);
}

}  // namespace standin
