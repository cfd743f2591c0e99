// The journal of the updates, for its callers: the store of runs and Undo
// (JournalStore.h, JournalUndo.h), the manifest's lines (JournalManifest.h)
// and the writer of a run (JournalRun.h).
#pragma once

#include "JournalManifest.h"
#include "JournalRun.h"
#include "JournalStore.h"
#include "JournalUndo.h"
