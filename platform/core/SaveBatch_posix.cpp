// The POSIX half of CSaveBatch: how many finished files may wait at once.
#include "SaveBatch.h"

#include <sys/resource.h>

// A quarter of the descriptors the process may open, leaving the rest to
// everything else.
int CSaveBatch::GetWaitLimit()
{
    struct rlimit rl;
    if (getrlimit(RLIMIT_NOFILE, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY)
        return 1024;
    rlim_t n = rl.rlim_cur / 4;
    return n < 1 ? 1 : n > 1024 ? 1024 : (int)n;
}
