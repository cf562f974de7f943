/*
 * Runs indexed work on helper jthreads plus the calling thread. Each worker takes the next index
 * from a shared atomic counter until the indices run out or a call has thrown. The first exception
 * is stored under a mutex and rethrown only after clearing the pool has joined every helper.
 */
#include "parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace rastrel {

void forEachInParallel(size_t count, unsigned threads, const std::function<void(size_t)> &work)
{
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr firstError;
    std::mutex errorLock;
    auto worker = [&] {
        // Once one call has failed, the workers take no further indices, so some indices may never
        // run.
        for (size_t i = next++; i < count && !failed; i = next++) {
            try {
                work(i);
            } catch (...) {
                const std::lock_guard lock(errorLock);
                if (!firstError)
                    firstError = std::current_exception();
                failed = true;
            }
        }
    };
    // The calling thread is one of the workers.
    const size_t workers = std::min<size_t>(std::max(threads, 1u), count);
    // A count of 0 gives no workers and no helpers, and the caller's own loop ends at once.
    const size_t helpers = workers > 0 ? workers - 1 : 0;
    std::vector<std::jthread> pool;
    pool.reserve(helpers);
    for (size_t i = 0; i < helpers; ++i)
        pool.emplace_back(worker);
    worker();
    pool.clear();
    if (firstError)
        std::rethrow_exception(firstError);
}

unsigned coreCount()
{
    return std::max(std::thread::hardware_concurrency(), 1u);
}

} // namespace rastrel
