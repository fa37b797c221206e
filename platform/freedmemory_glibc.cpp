#include "freedmemory.h"

#include <malloc.h>

namespace platform {

void returnFreedMemory()
{
    // The allocator keeps what was freed for later requests; a trim unmaps it.
    malloc_trim(0);
}

} // namespace platform
