#pragma once

#include <QString>

// The stored form of the firm passwords: RC4 over one random byte followed by the UTF-8 text,
// written as upper-case hex. The RC4 key comes from the SHA-1 digest of the pass phrase the way
// the Windows CryptoAPI derives it, so values prepared on Windows read here unchanged.
QString DecryptSetting(const QString &stored, const QString &passPhrase);
QString EncryptSetting(const QString &plain, const QString &passPhrase);
