#include "Resource.h"

#include <algorithm>
#include <vector>

#include "Error.h"

namespace {
struct Table {
    const AFX_RESOURCE* pEntries;
    int nCount;
};

std::vector<Table>& Tables()
{
    static std::vector<Table> tables;
    return tables;
}
} // namespace

void AfxRegisterResources(const AFX_RESOURCE* pTable, int nCount)
{
    if (!pTable || nCount <= 0)
        return;
    std::vector<Table>& tables = Tables();
    auto it =
        std::find_if(tables.begin(), tables.end(), [pTable](const Table& t) { return t.pEntries == pTable; });
    if (it != tables.end())
        it->nCount = nCount;
    else
        tables.push_back(Table{pTable, nCount});
}

void AfxUnregisterResources(const AFX_RESOURCE* pTable)
{
    std::vector<Table>& tables = Tables();
    tables.erase(std::remove_if(tables.begin(), tables.end(),
                                [pTable](const Table& t) { return t.pEntries == pTable; }),
                 tables.end());
}

HINSTANCE AfxGetResourceHandle()
{
    static int module;
    return reinterpret_cast<HINSTANCE>(&module);
}

HINSTANCE AfxFindResourceHandle(LPCTSTR, LPCTSTR)
{
    return AfxGetResourceHandle();
}

const void* AfxFindResourceData(LPCTSTR lpszName, LPCTSTR lpszType)
{
    if (IS_INTRESOURCE(lpszName) && IS_INTRESOURCE(lpszType)) {
        UINT nID = (UINT)(uintptr_t)lpszName;
        const std::vector<Table>& tables = Tables();
        for (auto t = tables.rbegin(); t != tables.rend(); ++t)
            for (int i = 0; i < t->nCount; ++i) {
                const AFX_RESOURCE& r = t->pEntries[i];
                if (r.lpszType == lpszType && r.nID == nID)
                    return r.pData;
            }
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

CString AfxLoadString(UINT nID)
{
    return CString(static_cast<LPCTSTR>(AfxFindResourceData(MAKEINTRESOURCE(nID), RT_STRING)));
}

BOOL AfxHasString(UINT nID)
{
    return AfxFindResourceData(MAKEINTRESOURCE(nID), RT_STRING) != nullptr;
}
