#pragma once

#include <curl/curl.h>

#include "shell_support/handles.h"

namespace shell::support {

namespace detail {
inline void free_curl_easy(CURL* easy) {
  curl_easy_cleanup(easy);
}
inline void free_curl_slist(curl_slist* list) {
  curl_slist_free_all(list);
}
inline void free_curl_mime(curl_mime* mime) {
  curl_mime_free(mime);
}
inline void free_curl_url(CURLU* url) {
  curl_url_cleanup(url);
}
} // namespace detail

using CurlEasy = Owned<CURL, detail::free_curl_easy>;
using CurlSlist = Owned<curl_slist, detail::free_curl_slist>;
using CurlMime = Owned<curl_mime, detail::free_curl_mime>;
using CurlUrl = Owned<CURLU, detail::free_curl_url>;

} // namespace shell::support
