#pragma once

#include <cstddef>
#include <functional>

namespace rastrel {

// Calls work(i) for every i below count on up to `threads` threads; rethrows the first exception
// after every thread has stopped.
void forEachInParallel(size_t count, unsigned threads, const std::function<void(size_t)> &work);

// Every core, at least one.
unsigned coreCount();

} // namespace rastrel
