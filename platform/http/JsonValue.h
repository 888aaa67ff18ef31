#pragma once
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// JSON as the web service writes it, read without losing anything: numbers keep the
// text they were written with (no digit of a long decimal is lost to a double), and
// object members keep their order.
namespace http {

class JsonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class JsonKind { Null, Boolean, Integer, Number, String, Array, Object };

struct JsonValue {
    JsonKind kind = JsonKind::Null;
    bool boolean = false;
    // A string's characters (UTF-8); an Integer's or a Number's text as written. An
    // Integer has no fraction and no exponent; a Number has one or both.
    std::string text;
    std::vector<JsonValue> elements;
    // In the order written, duplicates kept.
    std::vector<std::pair<std::string, JsonValue>> members;
};

// Parses the whole of `text` (UTF-8). Raises JsonError on anything that is not one
// JSON value, on invalid UTF-8 and on nesting deeper than kMaxJsonDepth.
JsonValue ParseJson(const std::string& text);

constexpr int kMaxJsonDepth = 512;

// Compact JSON text of `value`: no blanks, numbers as written.
std::string WriteJson(const JsonValue& value);

}  // namespace http
