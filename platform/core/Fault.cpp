#include "Fault.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <vector>

namespace {
struct PendingFault {
    AfxFaultOp op;
    int remaining; // calls of this kind still to come before it fires
    int err;
};

// File calls may come from several threads; without a pending fault they
// pass without taking the lock.
std::mutex g_lock;
std::vector<PendingFault> g_faults;
} // namespace

std::atomic<bool> g_bAfxFaultPending{false};

void AfxInjectFault(AfxFaultOp op, int nth, int err)
{
    if (nth < 1 || err == 0)
        return;
    std::lock_guard<std::mutex> lock(g_lock);
    g_faults.push_back({op, nth, err});
    g_bAfxFaultPending = true;
}

void AfxClearFaults()
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_faults.clear();
    g_bAfxFaultPending = false;
}

int AfxTakePendingFault(AfxFaultOp op)
{
    std::lock_guard<std::mutex> lock(g_lock);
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
    g_bAfxFaultPending = !g_faults.empty();
    return err;
}
