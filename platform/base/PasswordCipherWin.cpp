#include "platform/base/PasswordCipher.h"

#include "platform/base/TamblinError.h"

#include <QString>

#include <windows.h>
#include <wincrypt.h>

namespace {

[[noreturn]] void fail(const char *step)
{
    const DWORD code = GetLastError();
    throw TamblinError(QStringLiteral("CryptoAPI %1 failed (error 0x%2).")
                           .arg(QString::fromLatin1(step))
                           .arg(quint32(code), 8, 16, QLatin1Char('0')));
}

// Handles released in reverse order of acquisition, whatever way the function is left.
struct Provider
{
    HCRYPTPROV handle = 0;
    ~Provider() { if (handle) CryptReleaseContext(handle, 0); }
};
struct Hash
{
    HCRYPTHASH handle = 0;
    ~Hash() { if (handle) CryptDestroyHash(handle); }
};
struct Key
{
    HCRYPTKEY handle = 0;
    ~Key() { if (handle) CryptDestroyKey(handle); }
};

}

namespace PasswordCipher {

QByteArray transform(const QByteArray &passPhrase, KeyLength length, const QByteArray &data)
{
    // The key length follows from the provider: the enhanced one derives 128 bits, the Base one 40.
    const wchar_t *providerName = length == KeyLength::Bits40 ? MS_DEF_PROV_W : MS_ENHANCED_PROV_W;
    Provider provider;
    if (!CryptAcquireContextW(&provider.handle, nullptr, providerName, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT))
        fail("CryptAcquireContext");
    Hash hash;
    if (!CryptCreateHash(provider.handle, CALG_SHA1, 0, 0, &hash.handle))
        fail("CryptCreateHash");
    if (!CryptHashData(hash.handle, reinterpret_cast<const BYTE *>(passPhrase.constData()),
                       DWORD(passPhrase.size()), 0))
        fail("CryptHashData");
    Key key;
    if (!CryptDeriveKey(provider.handle, CALG_RC4, hash.handle, 0, &key.handle))
        fail("CryptDeriveKey");
    QByteArray out = data;
    if (out.isEmpty())
        return out;
    DWORD size = DWORD(out.size());
    if (!CryptEncrypt(key.handle, 0, TRUE, 0, reinterpret_cast<BYTE *>(out.data()), &size, size))
        fail("CryptEncrypt");
    out.resize(qsizetype(size));
    return out;
}

}
