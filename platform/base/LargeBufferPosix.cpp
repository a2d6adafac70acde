#include "platform/base/LargeBuffer.h"

#include <cstdlib>

#include <sys/mman.h>

namespace {
constexpr std::size_t hugePage = std::size_t(2) << 20;
}

void LargeBufferFree::operator()(char *data) const
{
    std::free(data);
}

LargeBuffer allocateLargeBuffer(std::size_t bytes)
{
    if (bytes < hugePage)
        return LargeBuffer(static_cast<char *>(std::malloc(bytes ? bytes : 1)));
    const std::size_t rounded = (bytes + hugePage - 1) / hugePage * hugePage;
    void *data = nullptr;
    if (posix_memalign(&data, hugePage, rounded) != 0)
        return nullptr;
    // Only advice: where the kernel offers no huge pages the memory is ordinary.
    madvise(data, rounded, MADV_HUGEPAGE);
    return LargeBuffer(static_cast<char *>(data));
}
