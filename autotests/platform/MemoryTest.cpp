#include "platform/Memory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#ifdef __GLIBC__
#include <malloc.h>

namespace {

void* touchedBlock(std::size_t bytes)
{
    void* block = std::malloc(bytes);
    std::memset(block, 1, bytes);
    asm volatile("" : : "g"(block) : "memory");
    return block;
}

} // namespace

// Once a big block has been freed, the allocator would serve the next big ones from its heap,
// and keep them there when they are freed: a window's picture would stay with the process after
// the window closed.
TEST(Memory, BigBlocksAreMappedOnTheirOwnAndGoBackWhenFreed)
{
    platform::returnLargeBlocksWhenFreed();
    std::free(touchedBlock(6 << 20));

    const std::size_t mappedBefore = mallinfo2().hblkhd;
    void* picture = touchedBlock(3 << 20);
    EXPECT_GE(mallinfo2().hblkhd, mappedBefore + (3 << 20));
    std::free(picture);
    EXPECT_EQ(mallinfo2().hblkhd, mappedBefore);

    // Small blocks still come from the heap.
    void* small = touchedBlock(64 << 10);
    EXPECT_EQ(mallinfo2().hblkhd, mappedBefore);
    std::free(small);
}
#endif
