#include "settings/PasswordCodec.h"

#include "platform/base/PasswordCipher.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QStringDecoder>

namespace {

QByteArray rc4(const QString &passPhrase, bool base40, const QByteArray &data)
{
    return PasswordCipher::transform(passPhrase.toUtf8(),
                                     base40 ? PasswordCipher::KeyLength::Bits40
                                            : PasswordCipher::KeyLength::Bits128,
                                     data);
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

std::optional<PasswordKeyBits> parsePasswordKeyBits(const QString &text)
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
        return QString::fromUtf8(rc4(passPhrase, true, cipher).mid(1));
    const QByteArray strong = rc4(passPhrase, false, cipher).mid(1);
    if (bits == PasswordKeyBits::Auto && !isPrintableText(strong)) {
        // RC4 never reports a wrong key; a value written with the Base provider's 40-bit key
        // shows up as garbage under the 128-bit one.
        const QByteArray base = rc4(passPhrase, true, cipher).mid(1);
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
    return QString::fromLatin1(rc4(passPhrase, base40, data).toHex().toUpper());
}
