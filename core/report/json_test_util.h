// A strict reader of JSON text for tests: what a tool reading a report
// would get. Strings come back as UTF-8 bytes; \u escapes (surrogate pairs
// included) are decoded; anything that is not JSON fails the read.

#ifndef QUILVARDEN_CORE_REPORT_JSON_TEST_UTIL_H_
#define QUILVARDEN_CORE_REPORT_JSON_TEST_UTIL_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/texts/utf8.h"

namespace quilvarden {

// One parsed value. `kind` tells which other fields count: `boolean` for kBool, `number` and
// `text` for kNumber, `text` for kString, `items` for kArray, `members` and `keys` for kObject.
struct JsonValue {
  enum Kind { kNull, kBool, kNumber, kString, kArray, kObject } kind = kNull;
  bool boolean = false;
  double number = 0;
  std::string text;  // the number's digits, or the string
  std::vector<JsonValue> items;
  std::map<std::string, JsonValue> members;
  // Kept apart because the map sorts its keys and so loses the written order.
  std::vector<std::string> keys;  // members in the order written

  bool Has(const std::string& key) const { return members.count(key) != 0; }
  // A missing key gives a shared null value instead of an exception, so lookups can be chained. It
  // looks the same as a written null; Has tells them apart.
  const JsonValue& operator[](const std::string& key) const {
    static const JsonValue missing;
    const auto it = members.find(key);
    return it == members.end() ? missing : it->second;
  }
  // Unlike the lookup by key, an index past the end throws std::out_of_range.
  const JsonValue& operator[](size_t index) const { return items.at(index); }
  // Reads the digits and not `number`, because a double holds whole numbers exactly only up to
  // 2^53. Throws when `text` does not begin with a number.
  uint64_t u64() const { return std::stoull(text); }
};

class JsonReader {
 public:
  // Reads the one value `text` holds (blanks around it allowed); false
  // with `error` set when it is no JSON, or a key repeats in an object.
  static bool Read(std::string_view text, JsonValue* value,
                   std::string* error) {
    JsonReader reader(text);
    // The outermost value has depth 0. `value` should be fresh, and after a failure it may hold
    // the part read so far.
    if (!reader.Value(value, 0)) {
      *error = "bad JSON at byte " + std::to_string(reader.at_);
      return false;
    }
    reader.Blanks();
    // Without this check "1 2" would pass as the number 1.
    if (reader.at_ != text.size()) {
      *error = "text after the value at byte " + std::to_string(reader.at_);
      return false;
    }
    return true;
  }

 private:
  explicit JsonReader(std::string_view text) : text_(text) {}

  void Blanks() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' ||
                                  text_[at_] == '\r' || text_[at_] == '\t')) {
      ++at_;
    }
  }
  // Skips blanks first and consumes `c` only when it is next. After a false result the blanks stay
  // consumed, which does no harm between tokens.
  bool Take(char c) {
    Blanks();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  // Skips no blanks, so it also suits the inside of a string. It matches a prefix: in "nullx" it
  // takes "null", and the "x" then fails in the caller.
  bool Word(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  bool Value(JsonValue* value, int depth) {
    // Limits the recursion, so deeply nested text fails the read instead of exhausting the stack.
    // Depths 0 to 64 are accepted.
    if (depth > 64) return false;
    Blanks();
    if (at_ >= text_.size()) return false;
    const char c = text_[at_];
    if (c == '{') return Object(value, depth);
    if (c == '[') return Array(value, depth);
    if (c == '"') {
      value->kind = JsonValue::kString;
      return String(&value->text);
    }
    // `kind` is left alone here, so this relies on the value still having its initial kNull.
    if (Word("null")) return true;
    if (Word("true") || Word("false")) {
      value->kind = JsonValue::kBool;
      // The word is already consumed, so its last two letters decide: "true" ends in "ue", "false"
      // in "se".
      value->boolean = text_[at_ - 1] == 'e' && text_[at_ - 2] == 'u';
      return true;
    }
    return Number(value);
  }

  bool Number(JsonValue* value) {
    const size_t begin = at_;
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    const size_t digits = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
    // At least one digit must follow the optional minus, so this is also where any character that
    // begins no value fails.
    if (at_ == digits) return false;
    // Refuses leading zeros: "0" and "-0" pass, "01" does not.
    if (text_[digits] == '0' && at_ - digits > 1) return false;
    if (at_ < text_.size() && text_[at_] == '.') {
      ++at_;
      const size_t fraction = at_;
      while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
        ++at_;
      }
      // A point needs a digit after it, so "1." fails.
      if (at_ == fraction) return false;
    }
    value->kind = JsonValue::kNumber;
    value->text = std::string(text_.substr(begin, at_ - begin));
    value->number = std::stod(value->text);
    return true;
  }

  // Reads exactly four hex digits, high digit first, in either case. After a failure `*code` holds
  // a partial value that must not be used.
  bool Hex4(uint32_t* code) {
    if (at_ + 4 > text_.size()) return false;
    *code = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[at_++];
      *code <<= 4;
      if (c >= '0' && c <= '9') {
        *code |= static_cast<uint32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        *code |= static_cast<uint32_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        *code |= static_cast<uint32_t>(c - 'A' + 10);
      } else {
        return false;
      }
    }
    return true;
  }

  bool String(std::string* out) {
    if (!Take('"')) return false;
    out->clear();
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == '"') return true;
      // A control character must be escaped in JSON. Without the cast, bytes from 0x80 up would be
      // negative where char is signed and would be refused too.
      if (static_cast<uint8_t>(c) < 0x20) return false;
      if (c != '\\') {
        out->push_back(c);
        continue;
      }
      if (at_ >= text_.size()) return false;
      const char e = text_[at_++];
      switch (e) {
        case '"':
          out->push_back('"');
          break;
        case '\\':
          out->push_back('\\');
          break;
        case '/':
          out->push_back('/');
          break;
        case 'b':
          out->push_back('\b');
          break;
        case 'f':
          out->push_back('\f');
          break;
        case 'n':
          out->push_back('\n');
          break;
        case 'r':
          out->push_back('\r');
          break;
        case 't':
          out->push_back('\t');
          break;
        case 'u': {
          uint32_t code = 0;
          if (!Hex4(&code)) return false;
          // The second half of a surrogate pair cannot come first.
          if (code >= 0xDC00 && code <= 0xDFFF) return false;
          if (code >= 0xD800 && code <= 0xDBFF) {
            uint32_t low = 0;
            // A first half is valid only when an escaped second half follows directly.
            if (!Word("\\u") || !Hex4(&low) || low < 0xDC00 || low > 0xDFFF) {
              return false;
            }
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          }
          AppendUtf8(code, out);
          break;
        }
        default:
          return false;
      }
    }
    // The text ended before the closing quote.
    return false;
  }

  bool Array(JsonValue* value, int depth) {
    value->kind = JsonValue::kArray;
    Take('[');
    // The empty array is handled here because the loop requires a value after the bracket and
    // after each comma; "[1,]" therefore fails.
    if (Take(']')) return true;
    do {
      value->items.emplace_back();
      if (!Value(&value->items.back(), depth + 1)) return false;
    } while (Take(','));
    return Take(']');
  }

  bool Object(JsonValue* value, int depth) {
    value->kind = JsonValue::kObject;
    Take('{');
    if (Take('}')) return true;
    do {
      std::string key;
      Blanks();
      if (!String(&key) || !Take(':')) return false;
      // A repeated key fails the read; otherwise the second value would be read into the first
      // one's entry unnoticed.
      if (value->members.count(key) != 0) return false;
      value->keys.push_back(key);
      if (!Value(&value->members[key], depth + 1)) return false;
    } while (Take(','));
    return Take('}');
  }

  std::string_view text_;
  // Position of the next unread byte. It never passes the end of `text_`, which the substr call in
  // Word relies on, since substr throws beyond it.
  size_t at_ = 0;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_REPORT_JSON_TEST_UTIL_H_
