#include "platform/base/LargeBuffer.h"

#include <cstdlib>

void LargeBufferFree::operator()(char *data) const
{
    std::free(data);
}

LargeBuffer allocateLargeBuffer(std::size_t bytes)
{
    return LargeBuffer(static_cast<char *>(std::malloc(bytes ? bytes : 1)));
}
