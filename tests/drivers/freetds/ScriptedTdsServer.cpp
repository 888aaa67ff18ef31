/*
 * Fakes a SQL Server over TDS on loopback for the driver's tests. A background thread accepts one
 * client at a time and reassembles its packets into messages. It answers prelogin and login with
 * fixed token streams and turns each SQL batch or RPC message into a one-line Request. Each
 * Request is stored under the mutex for Requests() and passed to the responder, whose token string
 * is split back into reply packets. The public builders append little-endian fields byte by byte,
 * so a test composes an answer by concatenating them, for example an Error followed by a Done.
 */
#include "ScriptedTdsServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <stdexcept>

namespace tdsscript {

namespace {

// Wire integers are little-endian: Put16(out, 0x1234) appends 0x34 then 0x12.
void Put16(std::string& out, uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}
void Put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void Put64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Converts UTF-8 to UTF-16LE bytes, and expects well-formed UTF-8. The lead byte sets how many
// continuation bytes follow, and each one adds six bits. Example: C3 A9 keeps 3 from C3, then
// (3<<6)|0x29 = 0xE9, which is written as E9 00.
std::string Utf16(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        uint32_t code;
        int extra;
        if (c < 0x80) {
            code = c;
            extra = 0;
        } else if (c < 0xE0) {
            code = c & 0x1F;
            extra = 1;
        } else if (c < 0xF0) {
            code = c & 0x0F;
            extra = 2;
        } else {
            code = c & 0x07;
            extra = 3;
        }
        for (int k = 1; k <= extra; ++k) code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += static_cast<size_t>(extra) + 1;
        // Code points above 0xFFFF become a surrogate pair. For example, U+1F600 minus 0x10000 is
        // 0xF600, which gives 0xD800+0x3D = D83D and 0xDC00+0x200 = DE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            Put16(out, static_cast<uint16_t>(0xD800 + (code >> 10)));
            Put16(out, static_cast<uint16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            Put16(out, static_cast<uint16_t>(code));
        }
    }
    return out;
}

// Reverses Utf16: it reads 2-byte units, joins a high surrogate with the unit after it, and writes
// 1 to 4 UTF-8 bytes depending on the code point's range. A trailing odd byte is dropped.
std::string Utf8(const std::string& utf16) {
    std::string out;
    for (size_t i = 0; i + 1 < utf16.size(); i += 2) {
        uint32_t code = static_cast<unsigned char>(utf16[i]) | (static_cast<unsigned char>(utf16[i + 1]) << 8);
        if (code >= 0xD800 && code < 0xDC00 && i + 3 < utf16.size()) {
            const uint32_t low =
                static_cast<unsigned char>(utf16[i + 2]) | (static_cast<unsigned char>(utf16[i + 3]) << 8);
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

// The one-byte prefix counts UTF-16 units, not bytes, so "master" gives 06 followed by 12 bytes.
std::string BVarChar(const std::string& utf8) {
    const std::string text = Utf16(utf8);
    return std::string(1, static_cast<char>(text.size() / 2)) + text;
}

std::string UsVarChar(const std::string& utf8) {
    const std::string text = Utf16(utf8);
    std::string out;
    Put16(out, static_cast<uint16_t>(text.size() / 2));
    return out + text;
}

const std::string kCollation("\x09\x04\xD0\x00\x34", 5);

// Writes two lower-case digits per byte, so byte E7 reads "e7". It renders type codes and non-text
// values in a Request.
std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 0xF];
    }
    return out;
}

// Reads the parameters of a procedure call and writes them down.
class RpcReader {
public:
    // Keeps only a reference to data, so the string must outlive the reader. Converse uses the
    // reader as a temporary over the message it has just read.
    explicit RpcReader(const std::string& data) : data_(data) {}

    // The first 4-byte value is the length of the headers block, including those 4 bytes, so
    // storing it in pos_ jumps past the headers. A name length of 0xFFFF means a numeric procedure
    // id follows instead of a name, written as "#id". Parameters are then read until the data
    // ends.
    std::string Describe() {
        pos_ = U32();  // ALL_HEADERS
        std::string text = "RPC ";
        const uint16_t nameLength = U16();
        if (nameLength == 0xFFFF)
            text += "#" + std::to_string(U16());
        else
            text += Utf8(Take(nameLength * 2u));
        U16();  // option flags
        while (pos_ < data_.size()) text += " " + Parameter();
        return text;
    }

private:
    // at() makes a read past the end throw std::out_of_range.
    uint8_t U8() { return static_cast<uint8_t>(data_.at(pos_++)); }
    uint16_t U16() {
        const uint16_t v = static_cast<uint16_t>(U8() | (U8() << 8));
        return v;
    }
    uint32_t U32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(U8()) << (8 * i);
        return v;
    }
    uint64_t U64() {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(U8()) << (8 * i);
        return v;
    }
    std::string Take(size_t n) {
        std::string s = data_.substr(pos_, n);
        pos_ += n;
        return s;
    }

    // The name length counts UTF-16 units. Output example: parameter @P1 of type E7 holding hi
    // becomes "@P1=e7:N'hi'".
    std::string Parameter() {
        const uint8_t nameLength = U8();
        const std::string name = Utf8(Take(nameLength * 2u));
        U8();  // status flags
        const uint8_t type = U8();
        const bool text = type == 0xE7 || type == 0xEF || type == 0xA7 || type == 0xAF;
        std::string value;
        bool isNull = false;
        // These types carry a 2-byte maximum length. The four character types also carry 5
        // collation bytes, which are skipped.
        if (type == 0xE7 || type == 0xEF || type == 0xA7 || type == 0xAF || type == 0xA5 || type == 0xAD) {
            const uint16_t maxLength = U16();
            if (text) Take(5);
            // A maximum of 0xFFFF selects the chunked form. An 8-byte total comes first, where all
            // ones means NULL. Chunks follow, each led by a 4-byte size, until a size of zero ends
            // the value.
            if (maxLength == 0xFFFF) {
                const uint64_t total = U64();
                isNull = total == ~0ULL;
                for (uint32_t chunk; !isNull && (chunk = U32()) != 0;) value += Take(chunk);
            } else {
                // In the other case a 2-byte actual length follows, and 0xFFFF means NULL.
                const uint16_t length = U16();
                isNull = length == 0xFFFF;
                if (!isNull) value = Take(length);
            }
        } else {
            // The remaining types end in a 1-byte actual length, where zero means NULL. What comes
            // before that length depends on the type: three bytes, one byte, or nothing for 0x28.
            if (type == 0x6A || type == 0x6C)
                Take(3);  // length, precision, scale
            else if (type == 0x29 || type == 0x2A || type == 0x2B)
                Take(1);  // scale
            else if (type != 0x28)
                Take(1);  // length
            const uint8_t length = U8();
            isNull = length == 0;
            value = Take(length);
        }
        std::string out = name + "=" + Hex(std::string(1, static_cast<char>(type))) + ":";
        if (isNull) return out + "NULL";
        return out + (text ? "N'" + Utf8(value) + "'" : Hex(value));
    }

    const std::string& data_;
    size_t pos_ = 0;
};

// Reads one whole message. Each 8-byte header holds a big-endian total length at bytes 2-3 that
// includes the header, so 0x0010 means 8 body bytes. Bodies are appended until a header has status
// bit 0x01, and type keeps the last packet's type. Returns false when the peer closes, recv fails,
// or stopping is set.
bool ReadPacket(int fd, const std::atomic<bool>& stopping, uint8_t& type, std::string& message) {
    message.clear();
    for (;;) {
        unsigned char header[8];
        size_t got = 0;
        auto readAll = [&](void* buffer, size_t size) {
            got = 0;
            while (got < size) {
                // Polling in 100 ms slices lets a waiting read notice stopping, which the
                // destructor's join depends on.
                pollfd p{fd, POLLIN, 0};
                if (poll(&p, 1, 100) == 0) {
                    if (stopping) return false;
                    continue;
                }
                const ssize_t n = recv(fd, static_cast<char*>(buffer) + got, size - got, 0);
                if (n <= 0) return false;
                got += static_cast<size_t>(n);
            }
            return true;
        };
        if (!readAll(header, sizeof header)) return false;
        const size_t length = (header[2] << 8) | header[3];
        std::string body(length - 8, '\0');
        if (!readAll(body.data(), body.size())) return false;
        type = header[0];
        message += body;
        if (header[1] & 0x01) return true;
    }
}

// Splits tokens into packets of at most 4088 payload bytes, or 4096 with the header, so 5000 bytes
// go out as 4088 then 912. The do-while still sends one header-only packet for empty tokens.
// Packet numbers start at 1 and wrap as uint8_t. MSG_NOSIGNAL keeps a closed client from raising
// SIGPIPE.
void SendReply(int fd, const std::string& tokens) {
    constexpr size_t kPayload = 4096 - 8;
    size_t offset = 0;
    uint8_t number = 1;
    do {
        const size_t size = std::min(kPayload, tokens.size() - offset);
        const bool last = offset + size == tokens.size();
        std::string packet;
        packet += '\x04';
        packet += static_cast<char>(last ? 0x01 : 0x00);
        packet += static_cast<char>((size + 8) >> 8);
        packet += static_cast<char>((size + 8) & 0xFF);
        packet += std::string("\x00\x00", 2);
        packet += static_cast<char>(number++);
        packet += '\x00';
        packet += tokens.substr(offset, size);
        send(fd, packet.data(), packet.size(), MSG_NOSIGNAL);
        offset += size;
    } while (offset < tokens.size());
}

// Builds a 0xE3 token: a 2-byte body length, then a body of the type byte, the new value, and an
// empty old value, both values as BVarChar.
std::string EnvChange(uint8_t type, const std::string& value) {
    std::string body(1, static_cast<char>(type));
    body += BVarChar(value) + BVarChar("");
    std::string out = "\xE3";
    Put16(out, static_cast<uint16_t>(body.size()));
    return out + body;
}

// Every login gets the same answer, whatever its credentials. The stream is an EnvChange carrying
// "master", a hand-built 0xE3 token carrying kCollation, a 0xAD token, an EnvChange carrying
// "4096", and a Done.
std::string LoginAnswer() {
    std::string ack;
    ack += '\x01';
    ack += std::string("\x74\x00\x00\x04", 4);
    ack += BVarChar("Scripted SQL Server");
    ack += std::string("\x10\x00\x00\x00", 4);
    std::string out = EnvChange(1, "master");
    out += "\xE3";
    // Eight bytes: the type byte, a length byte of 5, the 5 collation bytes, and an empty old
    // value.
    Put16(out, 1 + 1 + 5 + 1);
    out += '\x07';
    out += '\x05';
    out += kCollation;
    out += '\x00';
    // The 2-byte length is taken from ack.size(), so ack must be complete before this point.
    out += "\xAD";
    Put16(out, static_cast<uint16_t>(ack.size()));
    out += ack;
    out += EnvChange(4, "4096");
    return out + Done();
}

// Sent unchanged for any prelogin message, whose content is never read.
std::string PreloginAnswer() {
    // VERSION and ENCRYPTION (not supported: the session stays in clear on loopback).
    std::string out;
    out += std::string("\x00\x00\x0B\x00\x06", 5);
    out += std::string("\x01\x00\x11\x00\x01", 5);
    out += '\xFF';
    out += std::string("\x10\x00\x00\x00\x00\x00", 6);
    out += '\x02';
    return out;
}

}  // namespace

// A 13-byte token: 0xFD, a 2-byte status, a 2-byte zero, and an 8-byte row count.
std::string Done(uint16_t status, uint64_t rowCount) {
    std::string out = "\xFD";
    Put16(out, status);
    Put16(out, 0);
    Put64(out, rowCount);
    return out;
}

std::string DoneInProc(uint16_t status, uint64_t rowCount) {
    std::string out = Done(status, rowCount);
    out[0] = '\xFF';
    return out;
}

// A 0x79 token with a 4-byte zero, followed by Done's bytes with the first byte changed to 0xFE.
std::string ProcedureEnd() {
    std::string out = "\x79";
    Put32(out, 0);
    std::string end = Done(0, 0);
    end[0] = '\xFE';
    return out + end;
}

// The 0xAA token's 2-byte length comes before a body of: the number, a byte of 1, the severity,
// the text with a 2-byte unit count, "scripted", an empty name, and a 4-byte 1.
std::string Error(int32_t number, uint8_t severity, const std::string& text) {
    std::string body;
    Put32(body, static_cast<uint32_t>(number));
    body += '\x01';
    body += static_cast<char>(severity);
    body += UsVarChar(text);
    body += BVarChar("scripted");
    body += BVarChar("");
    Put32(body, 1);
    std::string out = "\xAA";
    Put16(out, static_cast<uint16_t>(body.size()));
    return out + body;
}

// Writes a 2-byte count first. Then each column gets a 4-byte zero, its flags, its TYPE_INFO bytes
// exactly as given, and its name as BVarChar.
std::string Columns(const std::vector<Column>& columns) {
    std::string out = "\x81";
    Put16(out, static_cast<uint16_t>(columns.size()));
    for (const Column& c : columns) {
        Put32(out, 0);
        Put16(out, c.flags);
        out += c.typeInfo + BVarChar(c.name);
    }
    return out;
}

// Values are appended raw, so they must follow the order and encodings set by Columns, for example
// an IntValue for an IntType column.
std::string Row(const std::vector<std::string>& values) {
    std::string out = "\xD1";
    for (const std::string& v : values) out += v;
    return out;
}

std::string IntType() { return std::string("\x26\x04", 2); }

// A length byte of 4 followed by four value bytes, so -1 gives 04 FF FF FF FF.
std::string IntValue(int32_t value) {
    std::string out = "\x04";
    Put32(out, static_cast<uint32_t>(value));
    return out;
}

std::string NVarCharType(uint16_t maxBytes) {
    std::string out = "\xE7";
    Put16(out, maxBytes);
    return out + kCollation;
}

// Unlike BVarChar, the 2-byte prefix here counts bytes: "hi" gives 04 00 68 00 69 00.
std::string NVarCharValue(const std::string& utf8) {
    const std::string text = Utf16(utf8);
    std::string out;
    Put16(out, static_cast<uint16_t>(text.size()));
    return out + text;
}

std::string NullValue16() { return std::string("\xFF\xFF", 2); }

// The declared length 0x11 is 17 bytes: one sign byte and 16 magnitude bytes.
std::string DecimalType(uint8_t precision, uint8_t scale) {
    std::string out = "\x6A\x11";
    out += static_cast<char>(precision);
    out += static_cast<char>(scale);
    return out;
}

// The caller must pass exactly 16 bytes so the value fills the 17 declared in DecimalType. The
// sign byte is 1 for a positive value and 0 for a negative one.
std::string DecimalValue(bool negative, const std::string& littleEndianMagnitude16) {
    std::string out = "\x11";
    out += negative ? '\x00' : '\x01';
    return out + littleEndianMagnitude16;
}

// The zero-filled address binds port 0, so the system picks a free port, which getsockname reads
// back. The thread starts last, after every field that Serve uses has been set.
ScriptedTdsServer::ScriptedTdsServer(Responder respond) : respond_(std::move(respond)) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener_, 4) != 0)
        throw std::runtime_error("scripted TDS server cannot listen");
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
}

// Serve and ReadPacket poll in 100 ms slices, so the join returns shortly after stopping_ is set.
// Only then is the listener closed.
ScriptedTdsServer::~ScriptedTdsServer() {
    stopping_ = true;
    thread_.join();
    close(listener_);
}

// Returns a copy taken under the mutex, because the server thread appends to the list
// concurrently.
std::vector<Request> ScriptedTdsServer::Requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

// Handles one connection at a time; a second client waits in the listen backlog until the current
// conversation ends.
void ScriptedTdsServer::Serve() {
    while (!stopping_) {
        pollfd p{listener_, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        const int client = accept(listener_, nullptr, nullptr);
        if (client < 0) continue;
        Converse(client);
        close(client);
    }
}

void ScriptedTdsServer::Converse(int client) {
    uint8_t type = 0;
    std::string message;
    // Prelogin and login are answered but not recorded. Message types other than these four get no
    // reply.
    while (ReadPacket(client, stopping_, type, message)) {
        if (type == 0x12) {
            SendReply(client, PreloginAnswer());
        } else if (type == 0x10) {
            SendReply(client, LoginAnswer());
        } else if (type == 0x01 || type == 0x03) {
            Request request;
            if (type == 0x01) {
                uint32_t headers = 0;
                // A batch starts with the 4-byte length of its headers block, and the UTF-16 SQL
                // text follows that block.
                std::memcpy(&headers, message.data(), 4);
                request = "SQL " + Utf8(message.substr(headers));
            } else {
                request = RpcReader(message).Describe();
            }
            {
                // The request is stored before the responder runs, and the lock is released first,
                // so a slow responder does not block Requests().
                std::lock_guard<std::mutex> lock(mutex_);
                requests_.push_back(request);
            }
            SendReply(client, respond_(request));
        }
    }
}

}  // namespace tdsscript
