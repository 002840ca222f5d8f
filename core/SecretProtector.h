#pragma once
// Secrets the program stores (the Bluetooth PIN, the Wi-Fi key) are sealed,
// never kept in clear. The stored form is text an INI file can hold: the
// marker "§P1:" (its first character lies outside the codes 32-127, so no PIN
// or key typed into the pages can begin with it) and Base64 of the sealed
// bytes. The entry's name is bound into the seal, so two entries cannot be
// swapped. Nothing here logs or shows a secret.
#include <QByteArray>
#include <QString>
#include <memory>
#include <mutex>
#include <optional>

class SecretProtector {
public:
    virtual ~SecretProtector() = default;
    // The sealed bytes of clear, bound to context; nothing (and why, naming
    // no secret) when it cannot be sealed.
    virtual std::optional<QByteArray> seal(const QByteArray& context, const QByteArray& clear,
                                           QString* error) = 0;
    // The clear bytes; nothing when the seal does not open (another user's or
    // machine's key, another entry's name, a changed byte).
    virtual std::optional<QByteArray> open(const QByteArray& context, const QByteArray& sealed) = 0;
};

// AES-256-GCM (OpenSSL libcrypto) under a random 32-byte key of this user,
// kept in a key file of mode 0600 in a folder of mode 0700; the key is made at
// the first seal. Sealed bytes: 12-byte nonce, cipher text, 16-byte tag.
class AesGcmSecretProtector : public SecretProtector {
public:
    explicit AesGcmSecretProtector(QString keyFile);
    std::optional<QByteArray> seal(const QByteArray& context, const QByteArray& clear,
                                   QString* error) override;
    std::optional<QByteArray> open(const QByteArray& context, const QByteArray& sealed) override;
    const QString& keyFile() const { return m_keyFile; }

private:
    // The key, made when missing and create is set.
    std::optional<QByteArray> key(bool create, QString* error);

    QString m_keyFile;
    std::mutex m_mutex; // guards m_key
    QByteArray m_key;
};

// This user's key file: "Zelto/Keys/secret.key" below the per-user data folder.
QString DefaultSecretKeyFile();

// The protector in use: the one set, else an AesGcmSecretProtector on the
// default key file. Setting one returns the previous; nullptr restores the default.
std::shared_ptr<SecretProtector> secretProtector();
std::shared_ptr<SecretProtector> setSecretProtector(std::shared_ptr<SecretProtector> p);

// The stored form of the named entry's secret. An empty secret stays empty;
// false (with the reason, naming no secret) when it cannot be sealed: the
// caller then stores nothing.
bool SealSecret(const QString& name, const QString& clear, QString& stored, QString* error);
// The clear secret of a stored entry: a value without the marker is an entry
// written in clear and is taken as it is; a sealed one that does not open reads empty.
QString OpenSecret(const QString& name, const QString& stored);
bool IsSealedSecret(const QString& stored);
