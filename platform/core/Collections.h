// CArray, CStringArray and CObArray: growable vectors with the class library's members.
#pragma once

#include <vector>

#include "String.h"
#include "Types.h"

// Wraps std::vector in an interface with int sizes and indexes. SetAtGrow and InsertAt extend the
// array when the index lies past its end, while the plain accessors, SetAt and RemoveAt check
// nothing, so their callers must pass indexes that exist.
class CObject;

template <class TYPE, class ARG_TYPE = const TYPE&> class CArray {
public:
    int GetSize() const { return (int)m_data.size(); }
    int GetCount() const { return GetSize(); }
    int GetUpperBound() const { return GetSize() - 1; }
    BOOL IsEmpty() const { return m_data.empty(); }
    // nGrowBy is accepted for the callers' sake; storage grows as std::vector does.
    void SetSize(int nNewSize, int nGrowBy = -1)
    {
        (void)nGrowBy;
        m_data.resize(nNewSize < 0 ? 0 : (size_t)nNewSize);
    }
    void RemoveAll() { m_data.clear(); }
    // Makes this array's elements those of src, as the class library's does.
    void Copy(const CArray& src) { m_data = src.m_data; }
    const TYPE& GetAt(int nIndex) const { return m_data[(size_t)nIndex]; }
    TYPE& ElementAt(int nIndex) { return m_data[(size_t)nIndex]; }
    void SetAt(int nIndex, ARG_TYPE newElement) { m_data[(size_t)nIndex] = newElement; }
    void SetAtGrow(int nIndex, ARG_TYPE newElement)
    {
        if (nIndex >= GetSize())
            m_data.resize((size_t)nIndex + 1);
        m_data[(size_t)nIndex] = newElement;
    }
    int Add(ARG_TYPE newElement)
    {
        m_data.push_back(newElement);
        return GetSize() - 1;
    }
    void InsertAt(int nIndex, ARG_TYPE newElement, int nCount = 1)
    {
        if (nIndex > GetSize())
            m_data.resize((size_t)nIndex);
        m_data.insert(m_data.begin() + nIndex, (size_t)nCount, newElement);
    }
    void RemoveAt(int nIndex, int nCount = 1)
    {
        m_data.erase(m_data.begin() + nIndex, m_data.begin() + nIndex + nCount);
    }
    const TYPE& operator[](int nIndex) const { return m_data[(size_t)nIndex]; }
    TYPE& operator[](int nIndex) { return m_data[(size_t)nIndex]; }

private:
    std::vector<TYPE> m_data;
};

class CStringArray : public CArray<CString, LPCTSTR> {};

// Holds pointers it does not own: whoever adds an element deletes it.
class CObArray : public CArray<CObject*, CObject*> {};
