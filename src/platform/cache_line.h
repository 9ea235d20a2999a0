// The unit in which processors pass memory between them. Data that one thread writes
// often while others use it gets a line of its own, so that each write does not take
// the neighbouring data away from the other processors' caches too.
#pragma once

#include <cstddef>

constexpr std::size_t CacheLineBytes = 64;
