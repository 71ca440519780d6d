// Memory made ready before its first writes, the POSIX way.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "backend.h"

namespace kit::backend {

void prepare_memory(void* data, size_t bytes) {
#if defined(MADV_POPULATE_WRITE)
    // Only the pages wholly inside the storage, so no memory outside it is taken. Large pages
    // where the system offers them (fewer to fault in), then every page at once; a kernel without
    // this advice ignores it.
    const long size = sysconf(_SC_PAGESIZE);
    if (size <= 0) return;
    const uintptr_t page = uintptr_t(size);
    const uintptr_t start = reinterpret_cast<uintptr_t>(data);
    const uintptr_t from = (start + page - 1) / page * page;
    const uintptr_t to = (start + bytes) / page * page;
    if (to > from + 16 * page) {
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
        madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
    }
#else
    (void)data;
    (void)bytes;
#endif
}

}  // namespace kit::backend
