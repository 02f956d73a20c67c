#pragma once

#include <string>
#include <string_view>

#include "shell/command.h"
#include "shell/result.h"

namespace shell {

// The failure of every message the host cannot read.
inline constexpr std::string_view k_malformed_message_text = "Malformed command message";

// What the page script sends: the per-launch token, the command name as a
// JSON string, the argument object and, optionally, an object of headers, one
// per line (JSON text never holds a raw newline). Only the name and headers
// are decoded here; the arguments stay text until a task reads them.
struct Envelope {
  std::string token;
  std::string name;
  std::string args_json;
  Headers headers;
};
Result<Envelope> parse_envelope(std::string_view message);

// A JSON object whose members are all strings, as the page sends a command's
// headers, sorted by name.
Result<Headers> parse_headers(std::string_view json_text);

} // namespace shell
