#pragma once

#include <QString>

#include <optional>

// The stored form of the firm passwords: RC4 over one random byte followed by the UTF-8 text,
// written as upper-case hex. The RC4 key comes from the SHA-1 digest of the pass phrase the way
// the Windows CryptoAPI derives it, so values prepared on Windows read here unchanged.

// Which key length the values were written with (key "PasswordKeyBits" of SETTINGS.INI).
// The default provider of current Windows derives 128 bits; the Base provider of old
// installations 40. Auto reads 128-bit first and falls back to 40-bit when that reading is not
// text; it cannot tell very short values apart, which is why an administrator can fix it.
enum class PasswordKeyBits { Auto, Bits128, Bits40 };

// "128", "40" or "auto" (any letter case, blanks around ignored); nothing for anything else.
std::optional<PasswordKeyBits> parsePasswordKeyBits(const QString &text);

QString DecryptSetting(const QString &stored, const QString &passPhrase,
                       PasswordKeyBits bits = PasswordKeyBits::Auto);
// Auto writes with the 128-bit key.
QString EncryptSetting(const QString &plain, const QString &passPhrase,
                       PasswordKeyBits bits = PasswordKeyBits::Auto);
