#include "Fault.h"

#include <cstddef>
#include <vector>

namespace {
struct PendingFault {
    AfxFaultOp op;
    int remaining; // calls of this kind still to come before it fires
    int err;
};

std::vector<PendingFault> g_faults;
} // namespace

void AfxInjectFault(AfxFaultOp op, int nth, int err)
{
    if (nth < 1 || err == 0)
        return;
    g_faults.push_back({op, nth, err});
}

void AfxClearFaults()
{
    g_faults.clear();
}

int AfxTakeFault(AfxFaultOp op)
{
    // Every pending fault of this kind counts the call, so faults injected
    // together fire at their own Nth call.
    int err = 0;
    for (std::size_t i = 0; i < g_faults.size();) {
        PendingFault& f = g_faults[i];
        if (f.op == op && --f.remaining == 0) {
            if (!err)
                err = f.err;
            g_faults.erase(g_faults.begin() + (long)i);
            continue;
        }
        ++i;
    }
    return err;
}
