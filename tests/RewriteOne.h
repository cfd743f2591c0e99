// One page rewritten to its end, as a run's pool rewrites each page: for the
// tests of the rewrite itself.
#pragma once

#include <string>
#include <vector>

#include "FileUpdater.h"
#include "SaveSink.h"

// Rewrites folder + name from scripts into pSink (to disk when null) and
// commits what the sink took.
inline CPageResult RewriteOne(CFileUpdater& updater, const std::string& folder, const std::string& name,
                              const CRunScripts& scripts, const CRewriteOptions& options,
                              CPageSink* pSink = nullptr)
{
    CScriptTexts texts;
    CSaveSink save;
    CPageSink& sink = pSink ? *pSink : save;
    CPageResult result = updater.Rewrite(folder.c_str(), name.c_str(), scripts, texts, sink, options);
    if (result.m_bTaken) {
        std::vector<CPageOutcome> outcomes;
        sink.Commit(outcomes);
        CommitOutcome(result, outcomes.empty() ? CPageOutcome{UPDATE_FAIL_SYSTEM, 0} : outcomes[0]);
    }
    return result;
}
