/*
 * Trims the heap through glibc's malloc_trim; elsewhere it does nothing.
 */
#include "platform/TrimMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void TrimWorkingSet() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
