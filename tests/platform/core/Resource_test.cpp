// The resource registry: resources found by type and id across the tables
// registered, the last table first, and one failure for every missing one.
#include <string>

#include <gtest/gtest.h>

#include "Error.h"
#include "Resource.h"

namespace {
const DWORD kSentinel = 0xDEADBEEF;
const int kMenuData = 0;

const AFX_RESOURCE kFirst[] = {
    {RT_STRING, 7001, "first"},
    {RT_STRING, 7002, "only in the first"},
    {RT_MENU, 7001, &kMenuData}, // the same id as a string: the type tells them apart
};
const AFX_RESOURCE kSecond[] = {
    {RT_STRING, 7001, "second"},
};

class ResourceTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        AfxUnregisterResources(kFirst);
        AfxUnregisterResources(kSecond);
    }
    static std::string Str(UINT nID) { return AfxLoadString(nID).str(); }
};

TEST_F(ResourceTest, TheTableRegisteredLastWinsUntilItIsTakenOut)
{
    AfxRegisterResources(kFirst, 3);
    AfxRegisterResources(kSecond, 1);
    SetLastError(kSentinel);
    EXPECT_EQ(Str(7001), "second");
    EXPECT_EQ(Str(7002), "only in the first");
    EXPECT_EQ(AfxFindResourceData(MAKEINTRESOURCE(7001), RT_MENU), &kMenuData);
    EXPECT_EQ(GetLastError(), kSentinel) << "a resource found leaves the last error alone";

    AfxRegisterResources(kFirst, 3); // again: it keeps its place
    EXPECT_EQ(Str(7001), "second");
    AfxUnregisterResources(kSecond);
    EXPECT_EQ(Str(7001), "first");
    AfxUnregisterResources(kFirst);
    EXPECT_EQ(Str(7001), "");
}

TEST_F(ResourceTest, AMissingResourceIsNullWithResourceNameNotFound)
{
    AfxRegisterResources(kFirst, 3);
    const struct {
        const char* name;
        LPCTSTR lpszName;
        LPCTSTR lpszType;
    } cases[] = {
        {"an id no table has", MAKEINTRESOURCE(7999), RT_STRING},
        {"an id of another type", MAKEINTRESOURCE(7002), RT_MENU},
        {"a name given as text", "7001", RT_STRING},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetLastError(kSentinel);
        EXPECT_EQ(AfxFindResourceData(c.lpszName, c.lpszType), nullptr);
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_RESOURCE_NAME_NOT_FOUND);
    }
    SetLastError(kSentinel);
    EXPECT_EQ(Str(7999), "");
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_RESOURCE_NAME_NOT_FOUND);
    EXPECT_FALSE(AfxHasString(7999));
    EXPECT_TRUE(AfxHasString(7002));
}
} // namespace
