/*
 * Turns a secret into marked text and back, with a key held in a private file. SealSecret() and
 * OpenSecret() deal with the text form and ask secretProtector() for the object that does the
 * cryptography; its seal() and open() both fetch the key through key(), which keeps it in memory
 * after the first success. gProtectorMutex guards the choice of protector, while each
 * AesGcmSecretProtector has a mutex for its own key.
 */
#include "core/SecretProtector.h"

#include "core/mdlGlobalFunc.h"
#include "platform/PrivateFile.h"

#include <QDir>
#include <QFileInfo>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

constexpr int kKeySize = 32;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
const QString kMarker = QString::fromUtf8("\u00a7P1:");

// Frees the context on every way out of a function. Allocation may leave ctx null, so seal() and
// open() test it before the first OpenSSL call.
struct CipherContext {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
    CipherContext() = default;
    CipherContext(const CipherContext&) = delete;
    CipherContext& operator=(const CipherContext&) = delete;
};

const unsigned char* bytes(const QByteArray& a) {
    return reinterpret_cast<const unsigned char*>(a.constData());
}
unsigned char* bytes(QByteArray& a) {
    return reinterpret_cast<unsigned char*>(a.data());
}

std::mutex gProtectorMutex;
std::shared_ptr<SecretProtector> gInstalled;
std::shared_ptr<AesGcmSecretProtector> gDefault;

} // namespace

AesGcmSecretProtector::AesGcmSecretProtector(QString keyFile) : m_keyFile(std::move(keyFile)) {}

// The lock is held through reading and creating, so two threads using this object cannot each make
// a key.
std::optional<QByteArray> AesGcmSecretProtector::key(bool create, QString* error) {
    std::lock_guard lock(m_mutex);
    if (!m_key.isEmpty()) return m_key;
    QString why;
    QByteArray k;
    // The second round is for a file that appears between the failed read and CreatePrivateFile().
    // If that round settles nothing either, the error is just the path.
    for (int attempt = 0; attempt < 2; ++attempt) {
        switch (ReadPrivateFile(m_keyFile, k, &why)) {
        case PrivateRead::Ok:
            if (k.size() != kKeySize) {
                // Never replaced: what it sealed would be lost for good.
                if (error) *error = QDir::toNativeSeparators(m_keyFile) + QStringLiteral(": not a key");
                return std::nullopt;
            }
            m_key = k;
            return m_key;
        case PrivateRead::Failed:
            if (error) *error = why;
            return std::nullopt;
        case PrivateRead::Missing:
            break;
        }
        // open() asks without create: a key made now could not open anything sealed earlier.
        if (!create) return std::nullopt;
        if (!MakePrivateFolder(QFileInfo(m_keyFile).path(), &why)) {
            if (error) *error = why;
            return std::nullopt;
        }
        QByteArray fresh(kKeySize, '\0');
        if (RAND_bytes(bytes(fresh), kKeySize) != 1) {
            if (error) *error = QStringLiteral("no random bytes for a key");
            return std::nullopt;
        }
        const PrivateCreate made = CreatePrivateFile(m_keyFile, fresh, &why);
        // The key is used only once its file exists; a secret sealed under an unsaved key could
        // not be opened after a restart.
        if (made == PrivateCreate::Created) {
            m_key = fresh;
            return m_key;
        }
        if (made == PrivateCreate::Failed) {
            if (error) *error = why;
            return std::nullopt;
        }
        // Another process made it first: read that one.
    }
    if (error) *error = QDir::toNativeSeparators(m_keyFile);
    return std::nullopt;
}

std::optional<QByteArray> AesGcmSecretProtector::seal(const QByteArray& context, const QByteArray& clear,
                                                      QString* error) {
    const std::optional<QByteArray> k = key(true, error);
    if (!k) return std::nullopt;
    // GCM adds no padding, so a 6-byte secret takes 12 + 6 + 16 = 34 bytes, with the cipher text
    // starting at offset 12.
    QByteArray out(kNonceSize + clear.size() + kTagSize, '\0');
    unsigned char* nonce = bytes(out);
    unsigned char* cipher = nonce + kNonceSize;
    // Each seal needs a new nonce: repeating one under the same key breaks the protection GCM
    // gives. It also makes two seals of the same secret differ.
    if (RAND_bytes(nonce, kNonceSize) != 1) {
        if (error) *error = QStringLiteral("no random bytes for a nonce");
        return std::nullopt;
    }
    CipherContext c;
    int n = 0, total = 0;
    // The order matters: cipher first, then the nonce length, and only then key and nonce. The
    // update with a null output feeds in context as additional authenticated data, which the tag
    // covers but the sealed bytes do not contain.
    bool ok = c.ctx && EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
              EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, bytes(*k), nonce) == 1 &&
              EVP_EncryptUpdate(c.ctx, nullptr, &n, bytes(context), int(context.size())) == 1;
    ok = ok && EVP_EncryptUpdate(c.ctx, cipher, &n, bytes(clear), int(clear.size())) == 1;
    total = n;
    ok = ok && EVP_EncryptFinal_ex(c.ctx, cipher + total, &n) == 1;
    total += n;
    // The tag exists only after EVP_EncryptFinal_ex. The length test makes sure that cipher +
    // total is the place reserved for it at the end of out.
    ok = ok && total == clear.size() &&
         EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, cipher + total) == 1;
    if (!ok) {
        if (error) *error = QStringLiteral("the secret could not be sealed");
        return std::nullopt;
    }
    return out;
}

std::optional<QByteArray> AesGcmSecretProtector::open(const QByteArray& context, const QByteArray& sealed) {
    // 28 bytes is the least possible, a nonce and a tag around an empty text; anything shorter
    // would make cipherSize negative.
    if (sealed.size() < kNonceSize + kTagSize) return std::nullopt;
    const std::optional<QByteArray> k = key(false, nullptr);
    if (!k) return std::nullopt;
    const int cipherSize = int(sealed.size()) - kNonceSize - kTagSize;
    const unsigned char* nonce = bytes(sealed);
    const unsigned char* cipher = nonce + kNonceSize;
    // A copy, because EVP_CIPHER_CTX_ctrl takes a non-const pointer and sealed is const.
    QByteArray tag = sealed.right(kTagSize);
    QByteArray clear(cipherSize, '\0');
    CipherContext c;
    int n = 0, total = 0;
    bool ok = c.ctx && EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
              EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, bytes(*k), nonce) == 1 &&
              EVP_DecryptUpdate(c.ctx, nullptr, &n, bytes(context), int(context.size())) == 1;
    // What this writes into clear is not yet verified and must not leave the function before
    // EVP_DecryptFinal_ex has checked the tag.
    ok = ok && EVP_DecryptUpdate(c.ctx, bytes(clear), &n, cipher, cipherSize) == 1;
    total = n;
    ok = ok && EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, bytes(tag)) == 1;
    // Only a tag that verifies gives the text back.
    ok = ok && EVP_DecryptFinal_ex(c.ctx, bytes(clear) + total, &n) == 1;
    if (!ok) return std::nullopt;
    clear.truncate(total + n);
    return clear;
}

QString DefaultSecretKeyFile() {
    const QString local = gGlobalFunc ? gGlobalFunc->GetLocalAppData() : TGlobalFunc().GetLocalAppData();
    return QDir::cleanPath(local + QStringLiteral("/Zelto/Keys/secret.key"));
}

std::shared_ptr<SecretProtector> secretProtector() {
    std::lock_guard lock(gProtectorMutex);
    if (gInstalled) return gInstalled;
    // Follows the per-user folder should it move (tests give each case its own).
    const QString keyFile = DefaultSecretKeyFile();
    // A new object starts with an empty m_key, so a key cached from the old path is not carried
    // over. Callers still holding the old protector keep it alive through their shared_ptr.
    if (!gDefault || gDefault->keyFile() != keyFile)
        gDefault = std::make_shared<AesGcmSecretProtector>(keyFile);
    return gDefault;
}

std::shared_ptr<SecretProtector> setSecretProtector(std::shared_ptr<SecretProtector> p) {
    std::lock_guard lock(gProtectorMutex);
    std::shared_ptr<SecretProtector> previous = std::move(gInstalled);
    // gDefault is left as it is, so after a null p the next secretProtector() call can return it
    // with its cached key.
    gInstalled = std::move(p);
    return previous;
}

bool IsSealedSecret(const QString& stored) {
    return stored.startsWith(kMarker);
}

bool SealSecret(const QString& name, const QString& clear, QString& stored, QString* error) {
    // Emptied first, so a failed seal leaves no earlier value behind. For the same reason clear
    // and stored must be different strings.
    stored.clear();
    if (clear.isEmpty()) return true;
    const std::optional<QByteArray> sealed = secretProtector()->seal(name.toUtf8(), clear.toUtf8(), error);
    if (!sealed) return false;
    stored = kMarker + QString::fromLatin1(sealed->toBase64());
    return true;
}

QString OpenSecret(const QString& name, const QString& stored) {
    if (!IsSealedSecret(stored)) return stored;
    // Decoding is strict: one character outside Base64 gives an empty result instead of being
    // skipped.
    const auto decoded = QByteArray::fromBase64Encoding(stored.mid(kMarker.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return {};
    // The name must be the one SealSecret() was given, since it is the context the tag was
    // computed over.
    const std::optional<QByteArray> clear = secretProtector()->open(name.toUtf8(), *decoded);
    return clear ? QString::fromUtf8(*clear) : QString();
}
