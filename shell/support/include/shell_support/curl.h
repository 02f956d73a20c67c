/*
 * Makes libcurl callable without linking it: CurlApi is a table of function pointers looked up by
 * name, and curl() builds the single shared table on first use. Callers go through curl() for each
 * libcurl function. The Owned aliases at the end free their handles through the same table, so a
 * handle's release also depends on the library having been loaded.
 */
#pragma once

#include <curl/curl.h>

#include "shell_support/handles.h"
#include "shell_support/shared_library.h"

namespace shell::support {

// The libcurl functions the HTTP client calls, from libcurl loaded on the
// first exchange: with the TLS, LDAP and SSH libraries it links, it would
// otherwise hold several MiB of the idle host.
struct CurlApi {
  explicit CurlApi(const SharedLibrary& library);

// SHELL_CURL_FUNCTION(easy_init) declares a field easy_init with the type of a pointer to
// curl_easy_init. decltype does not evaluate its operand, so naming the function here creates no
// link dependency on libcurl.
#define SHELL_CURL_FUNCTION(name) decltype(&::curl_##name) name
  SHELL_CURL_FUNCTION(global_init);
  SHELL_CURL_FUNCTION(free);
  SHELL_CURL_FUNCTION(easy_init);
  SHELL_CURL_FUNCTION(easy_cleanup);
  // A variadic function, and calls through the pointer bypass the type checks of curl's own
  // macros. Pass exactly the type an option expects, such as 1L and not 1 where it takes a long.
  SHELL_CURL_FUNCTION(easy_setopt);
  SHELL_CURL_FUNCTION(easy_getinfo);
  SHELL_CURL_FUNCTION(easy_strerror);
  SHELL_CURL_FUNCTION(slist_append);
  SHELL_CURL_FUNCTION(slist_free_all);
  SHELL_CURL_FUNCTION(mime_init);
  SHELL_CURL_FUNCTION(mime_free);
  SHELL_CURL_FUNCTION(mime_addpart);
  SHELL_CURL_FUNCTION(mime_name);
  SHELL_CURL_FUNCTION(mime_filename);
  SHELL_CURL_FUNCTION(mime_type);
  SHELL_CURL_FUNCTION(mime_data);
  SHELL_CURL_FUNCTION(multi_init);
  SHELL_CURL_FUNCTION(multi_setopt);
  SHELL_CURL_FUNCTION(multi_add_handle);
  SHELL_CURL_FUNCTION(multi_remove_handle);
  SHELL_CURL_FUNCTION(multi_perform);
  SHELL_CURL_FUNCTION(multi_poll);
  SHELL_CURL_FUNCTION(multi_wakeup);
  SHELL_CURL_FUNCTION(multi_info_read);
  SHELL_CURL_FUNCTION(multi_strerror);
  SHELL_CURL_FUNCTION(url);
  SHELL_CURL_FUNCTION(url_cleanup);
  SHELL_CURL_FUNCTION(url_set);
  SHELL_CURL_FUNCTION(url_get);
  SHELL_CURL_FUNCTION(url_strerror);
#undef SHELL_CURL_FUNCTION
};

// Here the same macro name initializes a field: easy_init is looked up as "curl_easy_init" and
// cast to the field's own type. A function added to the struct must be added to this list too, in
// the same order, or its pointer stays unset. One missing symbol throws, so no partly filled table
// is ever handed out.
inline CurlApi::CurlApi(const SharedLibrary& library)
#define SHELL_CURL_FUNCTION(name) name(library.function<decltype(name)>("curl_" #name))
    : SHELL_CURL_FUNCTION(global_init), SHELL_CURL_FUNCTION(free), SHELL_CURL_FUNCTION(easy_init),
      SHELL_CURL_FUNCTION(easy_cleanup), SHELL_CURL_FUNCTION(easy_setopt),
      SHELL_CURL_FUNCTION(easy_getinfo), SHELL_CURL_FUNCTION(easy_strerror),
      SHELL_CURL_FUNCTION(slist_append), SHELL_CURL_FUNCTION(slist_free_all),
      SHELL_CURL_FUNCTION(mime_init), SHELL_CURL_FUNCTION(mime_free),
      SHELL_CURL_FUNCTION(mime_addpart), SHELL_CURL_FUNCTION(mime_name),
      SHELL_CURL_FUNCTION(mime_filename), SHELL_CURL_FUNCTION(mime_type),
      SHELL_CURL_FUNCTION(mime_data), SHELL_CURL_FUNCTION(multi_init),
      SHELL_CURL_FUNCTION(multi_setopt), SHELL_CURL_FUNCTION(multi_add_handle),
      SHELL_CURL_FUNCTION(multi_remove_handle), SHELL_CURL_FUNCTION(multi_perform),
      SHELL_CURL_FUNCTION(multi_poll), SHELL_CURL_FUNCTION(multi_wakeup),
      SHELL_CURL_FUNCTION(multi_info_read), SHELL_CURL_FUNCTION(multi_strerror),
      SHELL_CURL_FUNCTION(url), SHELL_CURL_FUNCTION(url_cleanup), SHELL_CURL_FUNCTION(url_set),
      SHELL_CURL_FUNCTION(url_get), SHELL_CURL_FUNCTION(url_strerror) {
}
#undef SHELL_CURL_FUNCTION

// Loads libcurl once, on the first call; throws std::runtime_error (and
// tries again next time) when it cannot.
inline const CurlApi& curl() {
  // The language runs this initialization once even when threads race for it. The temporary
  // SharedLibrary is gone after this line, but it does not close the library, so the pointers stay
  // valid.
  static const CurlApi api(SharedLibrary("libcurl.so.4"));
  return api;
}

namespace detail {
// A handle obtained through curl() proves that the table is built, so this call does not load
// anything. That matters because Owned releases in noexcept code, where an exception would end the
// process.
inline void free_curl_easy(CURL* easy) {
  curl().easy_cleanup(easy);
}
inline void free_curl_slist(curl_slist* list) {
  curl().slist_free_all(list);
}
inline void free_curl_mime(curl_mime* mime) {
  curl().mime_free(mime);
}
inline void free_curl_url(CURLU* url) {
  curl().url_cleanup(url);
}
} // namespace detail

using CurlEasy = Owned<CURL, detail::free_curl_easy>;
using CurlSlist = Owned<curl_slist, detail::free_curl_slist>;
using CurlMime = Owned<curl_mime, detail::free_curl_mime>;
using CurlUrl = Owned<CURLU, detail::free_curl_url>;

} // namespace shell::support
