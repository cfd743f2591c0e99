// Fault injection for tests: the Nth call of one kind of file operation from
// now fails with a given errno, as if the system had failed it.
#pragma once

#include <atomic>

enum AfxFaultOp {
    AFX_FAULT_OPEN,    // crt_fopen, CreateFile, and the creation of a save's temporary file
    AFX_FAULT_READ,    // reading a stream's next buffer full from its file
    AFX_FAULT_WRITE,   // crt_fputs, crt_fwrite, WriteFile
    AFX_FAULT_FLUSH,   // writing buffered data to the file (crt_fflush, a full buffer, closing),
                       // FlushFileBuffers
    AFX_FAULT_CLOSE,   // crt_fclose, CloseHandle
    AFX_FAULT_RENAME,  // crt_rename
    AFX_FAULT_REMOVE,  // crt_remove, DeleteFile
    AFX_FAULT_MODE,    // a save giving its new file the target's owner and mode
    AFX_FAULT_SYNC,    // waiting for a save's file, or its folder, to be on disk; AfxFlushVolume
    AFX_FAULT_TMPFILE, // making a save's unnamed temporary file; with EOPNOTSUPP the
                       // save falls back to a named one, as on a file system without them
    AFX_FAULT_LINK,    // CreateHardLink
};

// nth = 1 fails the next call of that kind. Several faults may be pending.
void AfxInjectFault(AfxFaultOp op, int nth, int err);
void AfxClearFaults();
// Used by the layer: returns the errno to fail this call with, or 0. A
// file call costs no more than a look at one flag while no fault is pending.
extern std::atomic<bool> g_bAfxFaultPending;
int AfxTakePendingFault(AfxFaultOp op);
inline int AfxTakeFault(AfxFaultOp op)
{
    return g_bAfxFaultPending.load(std::memory_order_relaxed) ? AfxTakePendingFault(op) : 0;
}
