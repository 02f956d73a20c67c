#pragma once

#include <glib-object.h>
#include <glib.h>
#include <string>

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
} // namespace detail

template <typename T> using GObjectPtr = Ref<T, detail::object_ref<T>, detail::object_unref<T>>;
using GChars = Owned<char, detail::free_chars>;
using GErrorPtr = Owned<GError, detail::free_error>;
using GBytesPtr = Ref<GBytes, detail::ref_bytes, detail::free_bytes>;
// A NULL-terminated array of strings, each freed with the array.
using GStrvPtr = Owned<char*, detail::free_strv>;

inline std::string error_text(const GError* error) {
  return error && error->message ? error->message : "unknown error";
}

} // namespace shell::support
