// CSha256 on OpenSSL's libcrypto, which uses the processor's SHA instructions
// where it has them: a journal hashes the old and the new text of every page
// an update replaces, and at several times the speed of a plain
// implementation that costs little beside the update's own I/O.
#include "Digest.h"

#include <new>

#include <openssl/evp.h>

struct CSha256::Impl {
    EVP_MD_CTX* pCtx = nullptr;
    ~Impl() { EVP_MD_CTX_free(pCtx); }
};

CSha256::CSha256()
{
    m_pImpl.reset(new (std::nothrow) Impl);
    if (!m_pImpl || !(m_pImpl->pCtx = EVP_MD_CTX_new()) ||
        EVP_DigestInit_ex(m_pImpl->pCtx, EVP_sha256(), nullptr) != 1)
        m_bFailed = TRUE;
}

CSha256::~CSha256() = default;
CSha256::CSha256(CSha256&&) noexcept = default;
CSha256& CSha256::operator=(CSha256&&) noexcept = default;

void CSha256::Add(const void* pData, size_t nLen)
{
    if (m_bFailed || !m_pImpl)
        return;
    if (nLen > 0 && EVP_DigestUpdate(m_pImpl->pCtx, pData, nLen) != 1)
        m_bFailed = TRUE;
}

BOOL CSha256::Final(BYTE digest[kSize])
{
    if (m_bFailed || !m_pImpl)
        return FALSE;
    // A copy is finished, so that more may be added and Final asked again.
    EVP_MD_CTX* pDone = EVP_MD_CTX_new();
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int nLen = 0;
    BOOL bOk = pDone && EVP_MD_CTX_copy_ex(pDone, m_pImpl->pCtx) == 1 &&
               EVP_DigestFinal_ex(pDone, md, &nLen) == 1 && nLen == kSize;
    EVP_MD_CTX_free(pDone);
    if (!bOk)
        return FALSE;
    for (unsigned int i = 0; i < nLen; ++i)
        digest[i] = md[i];
    return TRUE;
}
