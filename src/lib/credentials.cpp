#include "tevarion/credentials.h"

#include <libsecret/secret.h>

#include <algorithm>
#include <fmt/format.h>
#include <optional>
#include <string>
#include <string_view>

#include "shell_support/glib.h"

namespace tevarion {

namespace {

using shell::Result;
using shell::support::GErrorPtr;

void free_secret_value(SecretValue* value) {
  secret_value_unref(value);
}
using SecretValuePtr = shell::support::Owned<SecretValue, free_secret_value>;

const SecretSchema* credential_schema() {
  static const SecretSchema schema = [] {
    SecretSchema s{};
    s.name = "com.tevarion.app.Credential";
    s.flags = SECRET_SCHEMA_NONE;
    s.attributes[0] = {"entry", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return s;
  }();
  return &schema;
}

// The entry name is an attribute value, a C string: a NUL inside would make
// two names the same entry.
Result<std::string> entry_of(const shell::CommandCall& call) {
  SHELL_TRY_ASSIGN(auto entry, shell::arg<std::string>(call, "entry"));
  if (entry.empty())
    return shell::argument_error(call, "entry", "the entry name is empty");
  if (entry.size() > k_max_credential_entry_size)
    return shell::argument_error(
        call, "entry",
        fmt::format("the entry name is longer than {} bytes", k_max_credential_entry_size));
  if (entry.find('\0') != std::string::npos)
    return shell::argument_error(call, "entry", "the entry name contains a NUL character");
  return entry;
}

// UTF-8, NUL included: a secret written by another program may be neither.
bool is_text(std::string_view bytes) {
  for (std::size_t start = 0; start <= bytes.size();) {
    auto end = std::min(bytes.find('\0', start), bytes.size());
    if (!g_utf8_validate_len(bytes.data() + start, end - start, nullptr))
      return false;
    start = end + 1;
  }
  return true;
}

// No Secret Service to ask: no session bus, or none that owns or can start it.
bool no_service(const GError* error) {
  if (error->domain == G_IO_ERROR)
    return error->code == G_IO_ERROR_NOT_FOUND || error->code == G_IO_ERROR_CONNECTION_REFUSED ||
           error->code == G_IO_ERROR_CLOSED;
  if (error->domain != G_DBUS_ERROR)
    return false;
  switch (error->code) {
  case G_DBUS_ERROR_SERVICE_UNKNOWN:
  case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
  case G_DBUS_ERROR_NO_SERVER:
  case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
  case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
  case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
    return true;
  default:
    return false;
  }
}

// The page tells the two causes the user can act on by these fixed texts.
shell::Error service_error(std::string_view action, const std::string& entry,
                           const GErrorPtr& error) {
  const std::string text = shell::support::error_text(error.get());
  if (no_service(error.get()))
    return shell::make_error(fmt::format(
        "Couldn't {} the credential {}: no keyring is available ({})", action, entry, text));
  return shell::make_error(fmt::format("Couldn't {} the credential {}: {}", action, entry, text));
}

shell::Error locked_error(std::string_view action, const std::string& entry) {
  return shell::make_error(
      fmt::format("Couldn't {} the credential {}: the keyring is locked", action, entry));
}

void free_item_list(GList* items) {
  g_list_free_full(items, g_object_unref);
}
using ItemList = shell::support::Owned<GList, free_item_list>;

// A lookup gives nothing both for a missing entry and for one in a locked
// keyring whose unlock prompt was dismissed; a search that unlocks nothing
// and prompts for nothing tells them apart.
bool entry_exists(const std::string& entry) {
  GError* raw_error = nullptr;
  auto items =
      ItemList::adopt(secret_password_search_sync(credential_schema(), SECRET_SEARCH_ALL, nullptr,
                                                  &raw_error, "entry", entry.c_str(), nullptr));
  auto error = GErrorPtr::adopt(raw_error);
  return !error && items;
}

Result<std::optional<std::string>> read_secret(const shell::CommandCall& call) {
  SHELL_TRY_ASSIGN(auto entry, entry_of(call));
  GError* raw_error = nullptr;
  auto value = SecretValuePtr::adopt(secret_password_lookup_binary_sync(
      credential_schema(), nullptr, &raw_error, "entry", entry.c_str(), nullptr));
  auto error = GErrorPtr::adopt(raw_error);
  if (error)
    return service_error("read", entry, error);
  if (!value) {
    if (entry_exists(entry))
      return locked_error("read", entry);
    return std::optional<std::string>{};
  }
  gsize size = 0;
  const gchar* data = secret_value_get(value.get(), &size);
  if (!is_text(std::string_view(data, size)))
    return shell::make_error(
        fmt::format("Couldn't read the credential {}: the stored secret is not text", entry));
  return std::optional<std::string>(std::string(data, size));
}

Result<void> write_secret(const shell::CommandCall& call) {
  SHELL_TRY_ASSIGN(auto entry, entry_of(call));
  SHELL_TRY_ASSIGN(auto secret, shell::arg<std::string>(call, "secret"));
  // The binary form keeps a secret with a NUL in it whole.
  auto value = SecretValuePtr::adopt(
      secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain"));
  std::string label = "Tevarion: " + entry;
  GError* raw_error = nullptr;
  secret_password_store_binary_sync(credential_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                    value.get(), nullptr, &raw_error, "entry", entry.c_str(),
                                    nullptr);
  auto error = GErrorPtr::adopt(raw_error);
  if (error)
    return service_error("write", entry, error);
  return {};
}

// Deleting an entry that is not there succeeds: the wanted state holds.
Result<void> delete_secret(const shell::CommandCall& call) {
  SHELL_TRY_ASSIGN(auto entry, entry_of(call));
  GError* raw_error = nullptr;
  secret_password_clear_sync(credential_schema(), nullptr, &raw_error, "entry", entry.c_str(),
                             nullptr);
  auto error = GErrorPtr::adopt(raw_error);
  if (error)
    return service_error("delete", entry, error);
  return {};
}

} // namespace

void credential_read(shell::CommandCall call) {
  auto secret = read_secret(call);
  if (!secret.ok()) {
    std::move(call.reply).reject(std::move(secret).error().message);
    return;
  }
  if (!secret.value()) {
    std::move(call.reply).resolve(nullptr);
    return;
  }
  std::move(call.reply).resolve(*secret.value());
}

void credential_write(shell::CommandCall call) {
  std::move(call.reply).settle(write_secret(call));
}

void credential_delete(shell::CommandCall call) {
  std::move(call.reply).settle(delete_secret(call));
}

} // namespace tevarion
