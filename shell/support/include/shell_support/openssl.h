#pragma once

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include "shell_support/shared_library.h"

namespace shell::support {

// The libcrypto functions Google sign-in calls, from libcrypto loaded on the
// first sign-in: linked in, it holds a few MiB of every idle host.
struct CryptoApi {
  explicit CryptoApi(const SharedLibrary& library)
      : rand_bytes(library.function<decltype(rand_bytes)>("RAND_bytes")),
        sha256(library.function<decltype(sha256)>("SHA256")),
        memcmp(library.function<decltype(memcmp)>("CRYPTO_memcmp")),
        err_get_error(library.function<decltype(err_get_error)>("ERR_get_error")),
        err_error_string_n(library.function<decltype(err_error_string_n)>("ERR_error_string_n")) {}

  decltype(&::RAND_bytes) rand_bytes;
  decltype(&::SHA256) sha256;
  decltype(&::CRYPTO_memcmp) memcmp;
  decltype(&::ERR_get_error) err_get_error;
  decltype(&::ERR_error_string_n) err_error_string_n;
};

// Loads libcrypto once, on the first call; throws std::runtime_error (and
// tries again next time) when it cannot.
inline const CryptoApi& crypto() {
  static const CryptoApi api(SharedLibrary("libcrypto.so.3"));
  return api;
}

} // namespace shell::support
