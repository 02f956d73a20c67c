#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "shell/command.h"
#include "shell/result.h"
#include "tevarion/http_client.h"

namespace tevarion {

inline constexpr std::chrono::milliseconds k_ollama_get_timeout{10'000};
inline constexpr std::chrono::milliseconds k_ollama_post_timeout{120'000};

// ollama_get {url}: the reply body as a string.
shell::Result<http::Request> parse_ollama_get(const shell::CommandCall& call,
                                              std::chrono::milliseconds timeout);
void ollama_get(shell::CommandCall call);
void ollama_get_within(shell::CommandCall call, std::chrono::milliseconds timeout);

// ollama_post {url, body}: posts the JSON text, answers the reply body.
shell::Result<http::Request> parse_ollama_post(const shell::CommandCall& call,
                                               std::chrono::milliseconds timeout);
void ollama_post(shell::CommandCall call);
void ollama_post_within(shell::CommandCall call, std::chrono::milliseconds timeout);

// "404 Not Found"; "<unknown status code>" in place of a phrase there is none for.
std::string status_text(std::uint16_t status);

// What the server's reply makes of a call: the body for 2xx, else the
// command's failure text.
enum class OllamaMethod : std::uint8_t { Get, Post };
shell::Result<std::string> ollama_reply(OllamaMethod method, http::Outcome outcome);

// Sends the parsed request and answers the call.
void send_to_ollama(shell::CommandCall call, OllamaMethod method,
                    shell::Result<http::Request> request);

} // namespace tevarion
