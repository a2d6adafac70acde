#include "settings/PasswordCodec.h"

#include "platform/TamblinError.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringDecoder>

#include <gcrypt.h>

namespace {

void initGcrypt()
{
    static const bool ready = [] {
        if (!gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) {
            gcry_check_version(nullptr);
            gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
            gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        }
        return true;
    }();
    Q_UNUSED(ready);
}

// CryptDeriveKey(CALG_RC4, SHA-1 hash, 0): the Enhanced/Strong providers (the default on current
// Windows) take 128 bits of the digest; the old Base provider takes 40 bits padded with 11 zero
// bytes of salt, still a 16-byte RC4 key.
QByteArray deriveKey(const QString &passPhrase, bool base40)
{
    const QByteArray digest =
        QCryptographicHash::hash(passPhrase.toUtf8(), QCryptographicHash::Sha1);
    if (base40)
        return digest.left(5) + QByteArray(11, '\0');
    return digest.left(16);
}

QByteArray rc4(const QByteArray &key, const QByteArray &data)
{
    initGcrypt();
    gcry_cipher_hd_t handle = nullptr;
    gcry_error_t err = gcry_cipher_open(&handle, GCRY_CIPHER_ARCFOUR, GCRY_CIPHER_MODE_STREAM, 0);
    if (err)
        throw TamblinError(QStringLiteral("RC4 cipher unavailable: %1")
                               .arg(QString::fromUtf8(gcry_strerror(err))));
    QByteArray out(data.size(), '\0');
    err = gcry_cipher_setkey(handle, key.constData(), size_t(key.size()));
    if (!err && !data.isEmpty())
        err = gcry_cipher_encrypt(handle, out.data(), size_t(out.size()), data.constData(),
                                  size_t(data.size()));
    gcry_cipher_close(handle);
    if (err)
        throw TamblinError(QStringLiteral("RC4 cipher failed: %1")
                               .arg(QString::fromUtf8(gcry_strerror(err))));
    return out;
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

QByteArray hexDecode(const QString &stored)
{
    QByteArray bytes;
    bytes.reserve(stored.size() / 2);
    for (qsizetype i = 0; i + 1 < stored.size(); i += 2) {
        const int high = hexDigit(stored.at(i));
        const int low = hexDigit(stored.at(i + 1));
        bytes.append(high < 0 || low < 0 ? char(' ') : char(high * 16 + low));
    }
    return bytes;
}

// Text a person could have typed as a password: valid UTF-8 without control characters other
// than whitespace (a tab is a legitimate part of a password).
bool isPrintableText(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return false;
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control && !c.isSpace())
            return false;
    }
    return true;
}

} // namespace

std::optional<PasswordKeyBits> ParsePasswordKeyBits(const QString &text)
{
    const QString t = text.trimmed().toLower();
    if (t == u"auto")
        return PasswordKeyBits::Auto;
    if (t == u"128")
        return PasswordKeyBits::Bits128;
    if (t == u"40")
        return PasswordKeyBits::Bits40;
    return std::nullopt;
}

QString DecryptSetting(const QString &stored, const QString &passPhrase, PasswordKeyBits bits)
{
    const QByteArray cipher = hexDecode(stored);
    if (cipher.isEmpty())
        return QString();
    if (bits == PasswordKeyBits::Bits40)
        return QString::fromUtf8(rc4(deriveKey(passPhrase, true), cipher).mid(1));
    const QByteArray strong = rc4(deriveKey(passPhrase, false), cipher).mid(1);
    if (bits == PasswordKeyBits::Auto && !isPrintableText(strong)) {
        // RC4 never reports a wrong key; a value written with the Base provider's 40-bit key
        // shows up as garbage under the 128-bit one.
        const QByteArray base = rc4(deriveKey(passPhrase, true), cipher).mid(1);
        if (isPrintableText(base))
            return QString::fromUtf8(base);
    }
    return QString::fromUtf8(strong);
}

QString EncryptSetting(const QString &plain, const QString &passPhrase, PasswordKeyBits bits)
{
    QByteArray data = plain.toUtf8();
    data.prepend(char(QRandomGenerator::system()->bounded(256)));
    const bool base40 = bits == PasswordKeyBits::Bits40;
    return QString::fromLatin1(rc4(deriveKey(passPhrase, base40), data).toHex().toUpper());
}
