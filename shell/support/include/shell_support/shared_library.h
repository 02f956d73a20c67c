#pragma once

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace shell::support {

// A shared library opened when a command first needs it rather than at
// start, for the ones few sessions use: linked in, they and what they link
// are mapped and relocated in every process, used or not. Never closed.
class SharedLibrary {
public:
  // Throws std::runtime_error naming the library and the loader's text.
  explicit SharedLibrary(const char* soname)
      : m_soname(soname), m_handle(dlopen(soname, RTLD_NOW | RTLD_LOCAL)) {
    if (!m_handle)
      throw std::runtime_error(std::string("couldn't load ") + soname + ": " + last_error());
  }

  // The function `name`, typed as its declaration in the library's header;
  // throws std::runtime_error when the library has none.
  template <typename Function> [[nodiscard]] Function function(const char* name) const {
    dlerror();
    void* address = dlsym(m_handle, name);
    if (!address)
      throw std::runtime_error(std::string("couldn't find ") + name + " in " + m_soname + ": " +
                               last_error());
    return reinterpret_cast<Function>(address);
  }

private:
  static std::string last_error() {
    const char* text = dlerror();
    return text ? text : "unknown error";
  }

  const char* m_soname;
  void* m_handle;
};

} // namespace shell::support
