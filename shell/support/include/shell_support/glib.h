#pragma once

#include <glib-object.h>
#include <glib.h>
#include <memory>
#include <string>
#include <vector>

#include "shell_support/handles.h"

namespace shell::support {

namespace detail {
template <typename T> T* object_ref(T* object) {
  return static_cast<T*>(g_object_ref(object));
}
template <typename T> void object_unref(T* object) {
  g_object_unref(object);
}
inline void free_chars(char* text) {
  g_free(text);
}
inline void free_error(GError* error) {
  g_error_free(error);
}
inline void free_bytes(GBytes* bytes) {
  g_bytes_unref(bytes);
}
inline GBytes* ref_bytes(GBytes* bytes) {
  return g_bytes_ref(bytes);
}
inline void free_strv(char** strings) {
  g_strfreev(strings);
}
inline void free_list(GList* list) {
  g_list_free(list);
}
} // namespace detail

template <typename T> using GObjectPtr = Ref<T, detail::object_ref<T>, detail::object_unref<T>>;
using GChars = Owned<char, detail::free_chars>;
using GErrorPtr = Owned<GError, detail::free_error>;
using GBytesPtr = Ref<GBytes, detail::ref_bytes, detail::free_bytes>;
// A NULL-terminated array of strings, each freed with the array.
using GStrvPtr = Owned<char*, detail::free_strv>;
// The list's cells only; what they point to has owners of its own.
using GListPtr = Owned<GList, detail::free_list>;
using GVariantPtr = Ref<GVariant, g_variant_ref, g_variant_unref>;

// Signal handlers connected on behalf of an owner, disconnected when it goes
// from the objects still alive, so no handler runs on an owner that is gone.
class SignalConnections {
public:
  SignalConnections() = default;
  SignalConnections(const SignalConnections&) = delete;
  SignalConnections& operator=(const SignalConnections&) = delete;
  ~SignalConnections() { disconnect_all(); }

  gulong connect(gpointer instance, const char* signal, GCallback callback, gpointer data) {
    const gulong id = g_signal_connect(instance, signal, callback, data);
    // Weak: the connection keeps nothing alive.
    auto entry = std::make_unique<Entry>();
    g_weak_ref_init(&entry->instance, instance);
    entry->id = id;
    m_entries.push_back(std::move(entry));
    return id;
  }

  void disconnect_all() noexcept {
    for (auto& entry : m_entries) {
      if (gpointer instance = g_weak_ref_get(&entry->instance)) {
        if (g_signal_handler_is_connected(instance, entry->id))
          g_signal_handler_disconnect(instance, entry->id);
        g_object_unref(instance);
      }
      g_weak_ref_clear(&entry->instance);
    }
    m_entries.clear();
  }

private:
  // A GWeakRef must stay where it was initialised.
  struct Entry {
    GWeakRef instance;
    gulong id = 0;
  };
  std::vector<std::unique_ptr<Entry>> m_entries;
};

inline std::string error_text(const GError* error) {
  return error && error->message ? error->message : "unknown error";
}

} // namespace shell::support
