/*
 * Parses two kinds of JSON reply, a token response and user information, into typed results, and
 * writes a sign-in profile out as JSON. Both parsers hand read_record a table of fields; it runs
 * RecordReader under nlohmann's SAX parser and returns one optional string per table row, in table
 * order. The top value may be an object matched by key or an array matched by position, and the
 * first handler that returns false ends the parse. profile_from then fills gaps in the user
 * information before serialize_google_profile prints the outcome.
 */
#include <array>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <span>

#include "tevarion/google_auth.h"

namespace tevarion::google_auth {

namespace {

// The reader accepts 128 containers inside one another and fails at the 129th, counting the top
// one and those under skipped keys.
constexpr int k_max_depth = 128;
constexpr std::string_view k_byte_order_mark = "\xEF\xBB\xBF";

// One expected field. Its place in the table is also its index in the values returned and its
// position when the record comes as an array. Absence decides both a missing key and an explicit
// null.
struct FieldSpec {
  std::string_view name;
  enum class Absence : std::uint8_t { Fails, Allowed } absence;
};

constexpr std::array k_token_fields{FieldSpec{"access_token", FieldSpec::Absence::Fails}};
// parse_user_info picks the values by index, so this order and its initializer must change
// together.
constexpr std::array k_user_info_fields{
    FieldSpec{"name", FieldSpec::Absence::Allowed},
    FieldSpec{"given_name", FieldSpec::Absence::Allowed},
    FieldSpec{"email", FieldSpec::Absence::Allowed},
    FieldSpec{"picture", FieldSpec::Absence::Allowed},
};

// Reads one record from SAX events, so a repeated key is seen (a DOM would
// keep only one) and skipped values are never built.
class RecordReader {
public:
  using Json = nlohmann::json;

  RecordReader(std::string_view record, std::span<const FieldSpec> fields)
      : m_record(record), m_fields(fields), m_values(fields.size()), m_seen(fields.size()) {}

  bool null() { return value(Kind::Null, std::nullopt); }
  bool boolean(bool /*value*/) { return value(Kind::Boolean, std::nullopt); }
  bool number_integer(Json::number_integer_t /*value*/) {
    return value(Kind::Number, std::nullopt);
  }
  bool number_unsigned(Json::number_unsigned_t /*value*/) {
    return value(Kind::Number, std::nullopt);
  }
  bool number_float(Json::number_float_t /*value*/, const Json::string_t& /*text*/) {
    return value(Kind::Number, std::nullopt);
  }
  bool string(Json::string_t& text) { return value(Kind::String, std::move(text)); }
  bool binary(Json::binary_t& /*bytes*/) { return value(Kind::Number, std::nullopt); }

  bool start_object(std::size_t /*elements*/) { return open(Kind::Object); }
  bool start_array(std::size_t /*elements*/) { return open(Kind::Array); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  // Remembers which field the next value belongs to. Keys of nested objects are passed over, and
  // an unknown key leaves m_field empty, which makes value() drop what follows. Unknown keys may
  // therefore repeat, while a second "email" fails.
  bool key(Json::string_t& name) {
    if (m_depth != 1)
      return true;
    m_field.reset();
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
      if (m_fields[i].name != name)
        continue;
      if (m_seen[i])
        return fail(fmt::format("duplicate field {}", name));
      m_seen[i] = true;
      m_field = i;
    }
    return true;
  }

  bool parse_error(std::size_t /*position*/, const std::string& last_token,
                   const nlohmann::detail::exception& error) {
    std::string text = error.what();
    // The library's prefix names its own exception class.
    if (auto end = text.find("] "); text.starts_with("[json.exception.") && end != text.npos)
      text.erase(0, end + 2);
    // What was last read may be part of a token.
    if (auto at = text.find("; last read: '" + last_token + "'"); at != text.npos)
      text.erase(at, last_token.size() + 15);
    if (m_depth == 0 && m_top != Kind::Null) {
      auto where = text.substr(0, text.find(':'));
      if (where.starts_with("parse error "))
        where.erase(0, 12);
      return fail("trailing characters " + where);
    }
    return fail(std::move(text));
  }

  [[nodiscard]] const std::optional<std::string>& error() const { return m_error; }
  std::vector<std::optional<std::string>>& values() { return m_values; }

private:
  enum class Kind : std::uint8_t { Null, Boolean, Number, String, Object, Array };

  static std::string_view kind_name(Kind kind) {
    switch (kind) {
    case Kind::Null:
      return "null";
    case Kind::Boolean:
      return "a boolean";
    case Kind::Number:
      return "a number";
    case Kind::String:
      return "a string";
    case Kind::Object:
      return "an object";
    case Kind::Array:
      return "an array";
    }
    return "a value";
  }

  // Keeps the first message and returns false, which tells the SAX parser to stop.
  bool fail(std::string text) {
    if (!m_error)
      m_error = std::move(text);
    return false;
  }

  // A value that starts at the current depth.
  bool value(Kind kind, std::optional<std::string> text) {
    // Nothing is open yet, so this is the top value: a container sets m_top, and open() raises the
    // depth afterwards.
    if (m_depth == 0) {
      if (kind == Kind::Object || kind == Kind::Array) {
        m_top = kind;
        return true;
      }
      return fail(fmt::format("invalid type: {}, expected {}", kind_name(kind), m_record));
    }
    if (m_depth != 1)
      return true;
    std::optional<std::size_t> field;
    // Array elements fill the fields by position: for user information the second element is
    // given_name. The bound is checked before the index is used, so a fifth element fails.
    if (m_top == Kind::Array) {
      if (m_next_element >= m_fields.size())
        return fail(too_many_elements());
      field = m_next_element++;
      m_seen[*field] = true;
    } else {
      field = std::exchange(m_field, std::nullopt);
    }
    if (!field)
      return true; // a key the record does not have
    const FieldSpec& spec = m_fields[*field];
    if (kind == Kind::String) {
      m_values[*field] = std::move(text);
      return true;
    }
    if (kind == Kind::Null && spec.absence == FieldSpec::Absence::Allowed)
      return true;
    return fail(fmt::format("invalid type for {}: {}, expected a string{}", spec.name,
                            kind_name(kind),
                            spec.absence == FieldSpec::Absence::Allowed ? " or null" : ""));
  }

  // The container is judged as a value of the level around it, so value() must run before the
  // depth grows; otherwise m_top would never be set.
  bool open(Kind kind) {
    if (!value(kind, std::nullopt))
      return false;
    if (++m_depth > k_max_depth)
      return fail(fmt::format("nesting deeper than {} levels", k_max_depth));
    return true;
  }

  // The closing checks wait for the top container. An array must hold exactly one element per
  // field, so an optional one has to be given as null there: two elements for user information
  // fail with "invalid length 2".
  bool close() {
    if (--m_depth != 0)
      return true;
    if (m_top == Kind::Array && m_next_element < m_fields.size())
      return fail(fmt::format("invalid length {}, expected {} with {}", m_next_element, m_record,
                              elements_text()));
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
      if (!m_seen[i] && m_fields[i].absence == FieldSpec::Absence::Fails)
        return fail(fmt::format("missing field {}", m_fields[i].name));
    }
    return true;
  }

  [[nodiscard]] std::string elements_text() const {
    return m_fields.size() == 1 ? "1 element" : fmt::format("{} elements", m_fields.size());
  }
  [[nodiscard]] std::string too_many_elements() const {
    return fmt::format("invalid length: more than {}, expected {} with {}", m_fields.size(),
                       m_record, elements_text());
  }

  std::string_view m_record;
  std::span<const FieldSpec> m_fields;
  std::vector<std::optional<std::string>> m_values;
  std::vector<bool> m_seen;
  int m_depth = 0;
  Kind m_top = Kind::Null; // Object or Array once the top value has begun
  std::optional<std::size_t> m_field;
  std::size_t m_next_element = 0;
  std::optional<std::string> m_error;
};

shell::Result<std::vector<std::optional<std::string>>>
read_record(std::string_view body, std::string_view record, std::span<const FieldSpec> fields) {
  // The JSON library would skip it; the body must be the document alone.
  if (body.starts_with(k_byte_order_mark))
    return shell::make_error("expected a JSON value at line 1, column 1, found a byte-order mark");
  RecordReader reader(record, fields);
  bool ok = nlohmann::json::sax_parse(body, &reader);
  if (!ok || reader.error())
    return shell::make_error(reader.error().value_or("the JSON reader stopped"));
  return std::move(reader.values());
}

} // namespace

shell::Result<TokenResponse> parse_token_response(std::string_view body) {
  SHELL_TRY_ASSIGN(auto values, read_record(body, "struct TokenResponse", k_token_fields));
  // The index and the dereference hold because a missing, null or non-string access_token has
  // already failed.
  return TokenResponse{std::move(*values[0])};
}

shell::Result<UserInfo> parse_user_info(std::string_view body) {
  SHELL_TRY_ASSIGN(auto values, read_record(body, "struct UserInfo", k_user_info_fields));
  return UserInfo{std::move(values[0]), std::move(values[1]), std::move(values[2]),
                  std::move(values[3])};
}

// The order matters: the name falls back to the email, and the given name to the name's first
// word. "Ann Lee" gives "Ann"; with no space, find returns npos and the whole name is taken.
shell::Result<GoogleProfile> profile_from(UserInfo info) {
  if (!info.email)
    return shell::make_error("Google didn't return an email address.");
  GoogleProfile profile;
  profile.email = std::move(*info.email);
  profile.name = info.name ? std::move(*info.name) : profile.email;
  // Only U+0020 separates the given name; an empty text stays as it came.
  profile.given_name = info.given_name ? std::move(*info.given_name)
                                       : profile.name.substr(0, profile.name.find(' '));
  profile.picture = std::move(info.picture);
  return profile;
}

std::string serialize_google_profile(const GoogleProfile& profile) {
  nlohmann::ordered_json reply;
  reply["name"] = profile.name;
  reply["given_name"] = profile.given_name;
  reply["email"] = profile.email;
  reply["picture"] = profile.picture ? nlohmann::ordered_json(*profile.picture) : nullptr;
  // Compact output with non-ASCII text unescaped; invalid UTF-8 becomes U+FFFD where dump would
  // otherwise throw.
  return reply.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

} // namespace tevarion::google_auth
