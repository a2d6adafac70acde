#pragma once

#include <QByteArray>

// RC4 with a key derived from a pass phrase the way the Windows CryptoAPI does it:
// CryptCreateHash(CALG_SHA1) over the pass phrase bytes, CryptDeriveKey(CALG_RC4, hash, 0) in a
// PROV_RSA_FULL provider. The enhanced (default) provider takes 128 bits of the digest; the Base
// provider 40 bits followed by 11 zero bytes of salt. RC4 is its own inverse, so one call
// serves both directions.
//
// Backends: the CryptoAPI itself on Windows; libgcrypt's RC4 with the same derivation elsewhere.
namespace PasswordCipher {

enum class KeyLength { Bits128, Bits40 };

// Throws TamblinError when the cipher cannot be used.
QByteArray transform(const QByteArray &passPhrase, KeyLength length, const QByteArray &data);

}
