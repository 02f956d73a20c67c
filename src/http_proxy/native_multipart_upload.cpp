/*
 * Builds a POST request whose content is one file part, from a base64 file and the names and media
 * type that describe it, and sends it through send_proxied. The first argument that fails a check
 * ends the parse, and its error travels in the result to be answered there. No method is read from
 * the call.
 */
#include "tevarion/http_proxy.h"

namespace tevarion {

namespace {

// The names go into the part's header as C strings: a NUL would cut them
// short and send a different name than the page asked for.
shell::Result<std::string> name_arg(const shell::CommandCall& call, std::string_view key) {
  SHELL_TRY_ASSIGN(auto name, shell::arg<std::string>(call, key));
  if (name.find('\0') != std::string::npos)
    return shell::argument_error(call, key, "the name contains a NUL character");
  return name;
}

} // namespace

shell::Result<http::Request> parse_multipart_upload(const shell::CommandCall& call,
                                                    std::chrono::milliseconds timeout) {
  SHELL_TRY_ASSIGN(auto url, shell::arg<std::string>(call, "url"));
  SHELL_TRY_ASSIGN(auto headers, read_headers(call));
  SHELL_TRY_ASSIGN(auto field_name, name_arg(call, "fieldName"));
  SHELL_TRY_ASSIGN(auto file_name, name_arg(call, "fileName"));
  SHELL_TRY_ASSIGN(auto mime_type, shell::arg<std::string>(call, "mimeType"));
  SHELL_TRY_ASSIGN(auto encoded, shell::arg<std::string>(call, "fileBase64"));
  // The payload is decoded before the media type is parsed, so when both are bad the caller sees
  // the base64 error.
  auto bytes = decode_base64(encoded);
  if (!bytes.ok())
    return shell::make_error("Invalid base64 payload: " + bytes.error().message);
  SHELL_TRY_ASSIGN(auto media_type, parse_media_type(mime_type));
  // body stays empty because the content travels in file_part. The media type stored there is the
  // canonical text that parse_media_type built, not the argument as given.
  return http::Request{.method = "POST",
                       .url = std::move(url),
                       .headers = std::move(headers),
                       .body = std::nullopt,
                       .file_part = http::FilePart{.field_name = std::move(field_name),
                                                   .file_name = std::move(file_name),
                                                   .media_type = std::move(media_type),
                                                   .bytes = std::move(bytes).value()},
                       .timeout = timeout};
}

void native_multipart_upload_within(shell::CommandCall call, std::chrono::milliseconds timeout) {
  auto request = parse_multipart_upload(call, timeout);
  send_proxied(std::move(call), std::move(request));
}

void native_multipart_upload(shell::CommandCall call) {
  native_multipart_upload_within(std::move(call), k_multipart_upload_timeout);
}

} // namespace tevarion
