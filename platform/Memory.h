#pragma once

namespace platform {

// Gives the memory that the process freed back to the system: the allocator otherwise keeps
// freed space (a closed window's pictures, a loaded page's buffers, the parsing of an answer)
// as free space that the windows still open seldom use again. Calls that come together give
// it back once, when control is back in the event loop; without an event loop it does nothing.
void giveBackFreedMemory();

} // namespace platform
