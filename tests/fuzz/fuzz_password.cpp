// The password codec's stored-value path: any text in the Pass_ keys is read without harm, and
// every text written reads back with the same key length.
#include "FuzzTarget.h"

#include "settings/PasswordCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(fuzzBytes(data, size));
    const QString phrase = QStringLiteral("copperlanternsdriftnow");
    for (PasswordKeyBits bits : {PasswordKeyBits::Auto, PasswordKeyBits::Bits128, PasswordKeyBits::Bits40})
        (void)DecryptSetting(text, phrase, bits);
    (void)parsePasswordKeyBits(text);
    for (PasswordKeyBits bits : {PasswordKeyBits::Bits128, PasswordKeyBits::Bits40}) {
        const QString stored = EncryptSetting(text, phrase, bits);
        FUZZ_CHECK(DecryptSetting(stored, phrase, bits) == text);
    }
    return 0;
}

QList<QByteArray> fuzzSeeds()
{
    const QString phrase = QStringLiteral("copperlanternsdriftnow");
    return {QByteArray(), "pw 1", "Пароль Ромашки", EncryptSetting(QStringLiteral("demo"), phrase).toUtf8(),
            EncryptSetting(QStringLiteral("x"), phrase, PasswordKeyBits::Bits40).toUtf8(), "0A1B2C", "zz", "0",
            "00000000000000000000000000000000000000000000000000000000000000000000000000"};
}
