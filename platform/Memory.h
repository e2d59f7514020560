#pragma once

namespace platform {

// Gives the memory that the process freed back to the system: the allocator otherwise keeps
// freed space (a closed window's pictures, a loaded page's buffers, the parsing of an answer)
// as free space that the windows still open seldom use again. Calls that come together give
// it back once, when control is back in the event loop; without an event loop it does nothing.
void giveBackFreedMemory();

// From now on every block of a megabyte or more (a window's picture, a frame of a page) is
// mapped on its own and goes back to the system as soon as it is freed. The allocator
// otherwise learns from the first such block freed to serve the next ones from its heap,
// where they stay as free space once the windows that used them are hidden or closed.
// The programs call it first thing.
void returnLargeBlocksWhenFreed();

} // namespace platform
