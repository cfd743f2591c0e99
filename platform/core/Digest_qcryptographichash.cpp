// CSha256 on Qt Core's QCryptographicHash.
#include "Digest.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCryptographicHash>

#include <cstring>

struct CSha256::Impl {
    QCryptographicHash hash{QCryptographicHash::Sha256};
};

CSha256::CSha256()
{
    // No exception leaves the constructor. A failed allocation only sets m_bFailed, which Add then
    // heeds and Final reports as FALSE.
    try {
        m_pImpl = std::make_unique<Impl>();
    } catch (...) {
        m_bFailed = TRUE;
    }
}

CSha256::~CSha256() = default;
// A move leaves the source with a null m_pImpl, which is why Add and Final test the pointer as
// well as the flag.
CSha256::CSha256(CSha256&&) noexcept = default;
CSha256& CSha256::operator=(CSha256&&) noexcept = default;

void CSha256::Add(const void* pData, size_t nLen)
{
    if (m_bFailed || !m_pImpl)
        return;
    try {
        m_pImpl->hash.addData(QByteArrayView(static_cast<const char*>(pData), (qsizetype)nLen));
    } catch (...) {
        m_bFailed = TRUE;
    }
}

BOOL CSha256::Final(BYTE digest[kSize])
{
    if (m_bFailed || !m_pImpl)
        return FALSE;
    try {
        // result() does not end the hash, so more may be added and Final asked again.
        QByteArray result = m_pImpl->hash.result();
        if (result.size() != kSize)
            return FALSE;
        std::memcpy(digest, result.constData(), kSize);
        return TRUE;
    } catch (...) {
        m_bFailed = TRUE;
        return FALSE;
    }
}
