/*
 * Wraps C handles so that they are released when their owner goes out of scope. Owned can be moved
 * but not copied and frees its handle; Ref can also be copied, and each copy holds a counted
 * reference of its own. In both, assignment and destruction go through reset, and a null handle
 * means empty and is never passed to the release function.
 */
#pragma once

#include <utility>

namespace shell::support {

// Sole owner of a C handle released with `Free`.
template <typename T, void (*Free)(T*)> class Owned {
public:
  Owned() = default;
  static Owned adopt(T* handle) noexcept { return Owned(handle); }
  Owned(Owned&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
  Owned& operator=(Owned&& other) noexcept {
    if (this != &other)
      reset(std::exchange(other.m_handle, nullptr));
    return *this;
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  ~Owned() { reset(); }

  [[nodiscard]] T* get() const noexcept { return m_handle; }
  // Gives the handle up without freeing it; the caller must release it from then on.
  [[nodiscard]] T* release() noexcept { return std::exchange(m_handle, nullptr); }
  explicit operator bool() const noexcept { return m_handle != nullptr; }
  // Takes ownership of the new handle. It must not be the one already held, which would be freed
  // and then kept.
  void reset(T* handle = nullptr) noexcept {
    if (m_handle)
      Free(m_handle);
    m_handle = handle;
  }

private:
  // Private, so a raw pointer gets in through adopt or reset, where the transfer of ownership is
  // visible.
  explicit Owned(T* handle) noexcept : m_handle(handle) {}
  T* m_handle = nullptr;
};

// A counted reference to a C object: `Ref` adds one, `Unref` drops one.
template <typename T, T* (*AddRef)(T*), void (*Unref)(T*)> class Ref {
public:
  Ref() = default;
  // Takes over a reference the caller already owns.
  static Ref adopt(T* handle) noexcept { return Ref(handle); }
  // Adds a reference of its own to a borrowed handle.
  static Ref borrow(T* handle) noexcept { return Ref(handle ? AddRef(handle) : nullptr); }

  Ref(const Ref& other) noexcept : m_handle(other.m_handle ? AddRef(other.m_handle) : nullptr) {}
  Ref& operator=(const Ref& other) noexcept {
    // The new reference is added while the argument is evaluated, before reset drops the old one.
    // If both hold the same object, its count goes from 2 to 3 and back to 2.
    if (this != &other)
      reset(other.m_handle ? AddRef(other.m_handle) : nullptr);
    return *this;
  }
  Ref(Ref&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
  Ref& operator=(Ref&& other) noexcept {
    if (this != &other)
      reset(std::exchange(other.m_handle, nullptr));
    return *this;
  }
  ~Ref() { reset(); }

  [[nodiscard]] T* get() const noexcept { return m_handle; }
  [[nodiscard]] T* release() noexcept { return std::exchange(m_handle, nullptr); }
  explicit operator bool() const noexcept { return m_handle != nullptr; }
  // Takes over a reference the caller owns and adds none; for a borrowed handle, assign the result
  // of borrow instead.
  void reset(T* handle = nullptr) noexcept {
    if (m_handle)
      Unref(m_handle);
    m_handle = handle;
  }

private:
  explicit Ref(T* handle) noexcept : m_handle(handle) {}
  T* m_handle = nullptr;
};

} // namespace shell::support
