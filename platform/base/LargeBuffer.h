#pragma once

#include <cstddef>
#include <memory>

// Memory for one large buffer that is written once, front to back (an inflated part of a
// package). Where the system can, it comes in large pages: on a first write a page fault costs
// about as much as inflating the page, so 4 kB pages would double the time.
// Linux (LargeBufferPosix.cpp): aligned to 2 MB and marked for transparent huge pages.
// Windows (LargeBufferWin.cpp): ordinary memory (large pages there need a privilege users lack).
// Null when the memory is not there.
struct LargeBufferFree
{
    void operator()(char *data) const;
};
using LargeBuffer = std::unique_ptr<char[], LargeBufferFree>;
LargeBuffer allocateLargeBuffer(std::size_t bytes);
