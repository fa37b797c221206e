#pragma once

namespace platform {

// Hands the heap's free pages back to the system, so that memory a large part
// of the program let go of stops counting as the program's.
void returnFreedMemory();

} // namespace platform
