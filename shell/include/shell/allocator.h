#pragma once

#include <malloc.h>

#include <cstddef>

namespace shell {

// glibc gives each allocating thread an arena of its own (up to 8 per core),
// and an arena keeps its pages once its thread's task is done. The host's
// threads spend their time waiting, so two arenas serve them all.
inline constexpr int k_malloc_arenas = 2;

// A reply of a few hundred KiB (a select's sorting and its JSON text) is
// built on a plug-in's thread. With glibc's sliding thresholds that thread's
// arena handed the pages back after about every other one and faulted them
// in again: 170 faults and 2 ms for a 400 KiB select. These are where the
// sliding rule ends for large blocks (its ceiling, and twice it for the
// trim), without the slide; the trim after each page load hands back what
// stays free.
inline constexpr std::size_t k_malloc_mmap_threshold = std::size_t{32} * 1024 * 1024;
inline constexpr std::size_t k_malloc_trim_threshold = 2 * k_malloc_mmap_threshold;

// Before any thread starts: arenas are handed out on a thread's first
// allocation.
inline void configure_allocator() {
  mallopt(M_ARENA_MAX, k_malloc_arenas);
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(k_malloc_mmap_threshold));
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(k_malloc_trim_threshold));
}

} // namespace shell
