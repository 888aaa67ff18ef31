/*
 * Converts between JSON text and JsonValue trees. ParseJson runs nlohmann's event parser with a
 * TreeBuilder, which turns each event into a JsonValue set as the root or added to the innermost
 * open array or object, and records the message of whichever event stopped the parse. WriteJson
 * walks a tree depth first into one compact string, copying number text back as stored and
 * escaping strings.
 */
#include "http/JsonValue.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace http {

namespace {

// Builds JsonValue from nlohmann's event parser, the one way to see a number's text as
// written. The stack holds the open arrays and objects; each lives in its parent's list,
// which only grows after the open one is closed, so the pointers stay valid.
class TreeBuilder : public nlohmann::json_sax<nlohmann::json> {
public:
    JsonValue TakeResult() { return std::move(root_); }
    const std::string& Error() const { return error_; }

    bool null() override { return Put(JsonValue{}); }
    bool boolean(bool value) override {
        JsonValue v;
        v.kind = JsonKind::Boolean;
        v.boolean = value;
        return Put(std::move(v));
    }
    // Integer text is rebuilt from the parsed value, so 42 is kept as "42".
    bool number_integer(number_integer_t value) override { return PutNumber(JsonKind::Integer, std::to_string(value)); }
    bool number_unsigned(number_unsigned_t value) override {
        return PutNumber(JsonKind::Integer, std::to_string(value));
    }
    // The double is ignored and the token as written is kept, so "1.50" stays "1.50" rather than
    // 1.5, and a long decimal keeps every digit.
    bool number_float(number_float_t, const string_t& written) override { return PutNumber(JsonKind::Number, written); }
    bool string(string_t& value) override {
        JsonValue v;
        v.kind = JsonKind::String;
        v.text = std::move(value);
        return Put(std::move(v));
    }
    // A handler that returns false stops sax_parse, which then reports failure to ParseJson.
    bool binary(binary_t&) override {
        error_ = "binary values are not JSON text";
        return false;
    }
    bool start_object(std::size_t) override { return Open(JsonKind::Object); }
    // The name waits here for the member's value; Place moves it into the new member, so repeated
    // names each make their own member.
    bool key(string_t& name) override {
        key_ = std::move(name);
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(JsonKind::Array); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& failure) override {
        // nlohmann's texts begin with "[json.exception.parse_error.101] ".
        std::string text = failure.what();
        // Keeps what follows the first "] ", so "[tag] message" becomes "message"; text without
        // that mark is kept whole.
        const std::string::size_type tag = text.find("] ");
        error_ = tag == std::string::npos ? text : text.substr(tag + 2);
        return false;
    }

private:
    bool PutNumber(JsonKind kind, std::string text) {
        JsonValue v;
        v.kind = kind;
        v.text = std::move(text);
        return Put(std::move(v));
    }
    // Places `value` as the root or in the innermost open container; gives the place.
    JsonValue* Place(JsonValue value) {
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        JsonValue& parent = *open_.back();
        if (parent.kind == JsonKind::Array) {
            parent.elements.push_back(std::move(value));
            return &parent.elements.back();
        }
        parent.members.emplace_back(std::move(key_), std::move(value));
        return &parent.members.back().second;
    }
    bool Put(JsonValue value) {
        Place(std::move(value));
        return true;
    }
    bool Open(JsonKind kind) {
        // Once kMaxJsonDepth containers are open, the next one is refused, so at most 512 levels
        // nest and a 513th '[' fails.
        if (static_cast<int>(open_.size()) >= kMaxJsonDepth) {
            error_ = "nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels";
            return false;
        }
        JsonValue v;
        v.kind = kind;
        // The empty container is placed first and its address pushed, so the values that follow go
        // inside it until Close pops it.
        open_.push_back(Place(std::move(v)));
        return true;
    }
    bool Close() {
        open_.pop_back();
        return true;
    }

    JsonValue root_;
    std::vector<JsonValue*> open_;
    // Set by the last key event and taken by the next value placed in an object.
    std::string key_;
    std::string error_;
};

void WriteString(const std::string& text, std::string& out) {
    out += '"';
    for (const char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                    out += escaped;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

// Appends the text of `value` and, recursively, of its elements and members, separated by commas,
// with members in stored order and duplicates included.
void Write(const JsonValue& value, std::string& out) {
    switch (value.kind) {
        case JsonKind::Null: out += "null"; return;
        case JsonKind::Boolean: out += value.boolean ? "true" : "false"; return;
        case JsonKind::Integer:
        case JsonKind::Number: out += value.text; return;
        case JsonKind::String: WriteString(value.text, out); return;
        case JsonKind::Array:
            out += '[';
            for (std::size_t i = 0; i < value.elements.size(); ++i) {
                if (i > 0) out += ',';
                Write(value.elements[i], out);
            }
            out += ']';
            return;
        case JsonKind::Object:
            out += '{';
            for (std::size_t i = 0; i < value.members.size(); ++i) {
                if (i > 0) out += ',';
                WriteString(value.members[i].first, out);
                out += ':';
                Write(value.members[i].second, out);
            }
            out += '}';
            return;
    }
}

}  // namespace

JsonValue ParseJson(const std::string& text) {
    TreeBuilder builder;
    // sax_parse gives false when a handler refused an event or the text is not one JSON value; if
    // no handler left a message, a fixed one is used.
    if (!nlohmann::json::sax_parse(text, &builder))
        throw JsonError(builder.Error().empty() ? std::string("unreadable JSON text") : builder.Error());
    return builder.TakeResult();
}

std::string WriteJson(const JsonValue& value) {
    std::string out;
    Write(value, out);
    return out;
}

}  // namespace http
