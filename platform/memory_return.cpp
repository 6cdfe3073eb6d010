/*
 * Trims glibc's heaps on demand.
 */
#include "platform/memory_return.h"

#include <malloc.h>

namespace tavelon::platform {

// The 0 leaves minimal slack at the heap's top.
void returnFreedMemory() {
    ::malloc_trim(0);
}

} // namespace tavelon::platform
