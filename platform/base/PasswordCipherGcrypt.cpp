#include "platform/base/PasswordCipher.h"

#include "platform/base/TamblinError.h"

#include <QCryptographicHash>
#include <QString>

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

QByteArray deriveKey(const QByteArray &passPhrase, PasswordCipher::KeyLength length)
{
    const QByteArray digest = QCryptographicHash::hash(passPhrase, QCryptographicHash::Sha1);
    if (length == PasswordCipher::KeyLength::Bits40)
        return digest.left(5) + QByteArray(11, '\0');
    return digest.left(16);
}

}

namespace PasswordCipher {

QByteArray transform(const QByteArray &passPhrase, KeyLength length, const QByteArray &data)
{
    initGcrypt();
    const QByteArray key = deriveKey(passPhrase, length);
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

}
