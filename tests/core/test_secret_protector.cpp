// Sealed secrets: the stored form, what reads back empty, the key file's
// rights and its creation by several writers at once.
#include "TempDir.h"
#include "core/SecretProtector.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace {

// Four characters as a QString, though five bytes in UTF-8. The tests cut it off by characters,
// before the rest is turned into bytes.
const QString kMarker = QString::fromUtf8("\u00a7P1:");

// Each test works through one process-wide protector whose key file lies in the test's own
// temporary folder. SealSecret and OpenSecret find it there, so TearDown must remove it before
// that folder goes.
class Secrets : public ::testing::Test {
protected:
    void SetUp() override { use(keyFile()); }
    void TearDown() override { setSecretProtector(nullptr); }
    // Gives only the path. Neither the folder nor the key exists until a first secret is sealed.
    QString keyFile(const QString& folder = QStringLiteral("Keys")) const {
        return dir.file(folder + QStringLiteral("/secret.key"));
    }
    // Installs a new protector object, which has to get its key from the file again.
    void use(const QString& file) { setSecretProtector(std::make_shared<AesGcmSecretProtector>(file)); }
    QString seal(const QString& name, const QString& clear) {
        QString stored, error;
        EXPECT_TRUE(SealSecret(name, clear, stored, &error)) << error.toStdString();
        return stored;
    }
    // The mask drops the file type and keeps the permission bits with setuid, setgid and sticky. A
    // failed stat is reported and gives 0.
    static mode_t modeOf(const QString& path) {
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
        return st.st_mode & 07777;
    }
    TempDir dir;
};

} // namespace

TEST_F(Secrets, SealedFormIsTheMarkerAndNonceCipherTagInBase64) {
    const QString stored = seal("_WPWD", "key with blanks; and é");
    ASSERT_TRUE(stored.startsWith(kMarker));
    EXPECT_TRUE(IsSealedSecret(stored));
    EXPECT_FALSE(stored.contains("blanks"));
    // The strict option makes a foreign character an error; by default it would be skipped.
    const auto raw = QByteArray::fromBase64Encoding(stored.mid(kMarker.size()).toLatin1(),
                                                    QByteArray::AbortOnBase64DecodingErrors);
    ASSERT_TRUE(raw);
    // 12 bytes of nonce, the cipher text as long as the UTF-8 text, and 16 bytes of tag. The é
    // takes two bytes, so this is 12 + 23 + 16 = 51.
    EXPECT_EQ(raw.decoded.size(), 12 + QByteArray("key with blanks; and é").size() + 16);
    EXPECT_EQ(OpenSecret("_WPWD", stored), "key with blanks; and é");
    // A fresh nonce each time: the same secret never seals the same way twice.
    EXPECT_NE(seal("_WPWD", "same"), seal("_WPWD", "same"));
    // Nothing to hide in an empty secret; it needs no key.
    EXPECT_EQ(seal("_BTPWD", ""), "");
}

TEST_F(Secrets, WhatReadsBackAsItIsAndWhatReadsEmpty) {
    const QString stored = seal("_BTPWD", "1234");
    const QByteArray raw = QByteArray::fromBase64(stored.mid(kMarker.size()).toLatin1());
    // Changes one bit of the sealed bytes. "1234" gives 32 of them: the nonce at 0 to 11, the
    // cipher text at 12 to 15, the tag at 16 to 31.
    auto flipped = [&](int at) {
        QByteArray b = raw;
        b[at] = char(b[at] ^ 0x01);
        return kMarker + QString::fromLatin1(b.toBase64());
    };
    // Text without the marker comes back unchanged. Text with the marker that fails to open comes
    // back empty and never as the stored form. The entry's name is part of the seal, so a value
    // moved to another entry fails too.
    struct Case {
        const char* what;
        QString name, stored, expected;
    } cases[] = {
        {"clear entry of an earlier save", "_BTPWD", "1234", "1234"},
        {"clear empty entry", "_BTPWD", "", ""},
        {"sealed", "_BTPWD", stored, "1234"},
        {"swapped into another entry", "_WPWD", stored, ""},
        {"flipped nonce byte", "_BTPWD", flipped(0), ""},
        {"flipped cipher byte", "_BTPWD", flipped(12), ""},
        {"flipped tag byte", "_BTPWD", flipped(raw.size() - 1), ""},
        {"cut short", "_BTPWD", kMarker + QString::fromLatin1(raw.left(20).toBase64()), ""},
        {"not Base64", "_BTPWD", kMarker + "@@@@", ""},
        {"marker alone", "_BTPWD", kMarker, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OpenSecret(c.name, c.stored), c.expected) << c.what;

    // Another user's (or machine's) key opens nothing.
    use(keyFile("OtherKeys"));
    EXPECT_EQ(OpenSecret("_BTPWD", stored), "");
    EXPECT_FALSE(QFile::exists(keyFile("OtherKeys"))) << "reading makes no key";
}

TEST_F(Secrets, KeyFileIsTheOwnersAloneAndWiderRightsAreTakenBack) {
    const QString stored = seal("_WPWD", "secret-key");
    const QString file = keyFile();
    EXPECT_EQ(QFile(file).size(), 32);
    EXPECT_EQ(modeOf(file), mode_t(0600));
    EXPECT_EQ(modeOf(QFileInfo(file).path()), mode_t(0700));
    EXPECT_TRUE(QDir(QFileInfo(file).path()).entryList(QDir::Files | QDir::Hidden) ==
                QStringList{"secret.key"})
        << "no temporary file left";

    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
    use(file); // a new run reads the key again
    // Rights that are too wide do not make the key unusable: the secret opens, and the file is
    // back at 0600 afterwards.
    EXPECT_EQ(OpenSecret("_WPWD", stored), "secret-key");
    EXPECT_EQ(modeOf(file), mode_t(0600));
}

TEST_F(Secrets, AKeyThatIsNoKeyIsReportedAndNeverReplaced) {
    const QString file = keyFile();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    // Five bytes where a key has 32. Writing a new key over it would leave everything sealed with
    // the old one unreadable, so the file must stay as it is.
    dir.write("Keys/secret.key", "short");
    use(file);
    QString stored, error;
    EXPECT_FALSE(SealSecret("_BTPWD", "1234", stored, &error));
    EXPECT_TRUE(stored.isEmpty());
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(file))) << error.toStdString();
    // The message may name the file but must not carry the secret.
    EXPECT_FALSE(error.contains("1234"));
    EXPECT_EQ(dir.read("Keys/secret.key"), "short");

    // A link in place of the key file is not followed.
    QFile::remove(file);
    // The target has the full length of a key, so the refusal below comes from the link and not
    // from the content.
    dir.write("elsewhere.key", QByteArray(32, 'k'));
    ASSERT_TRUE(QFile::link(dir.file("elsewhere.key"), file));
    use(file);
    EXPECT_FALSE(SealSecret("_BTPWD", "1234", stored, &error));
}

TEST_F(Secrets, WritersRacingForTheFirstKeyAllEndWithTheSameOne) {
    const QString file = keyFile();
    constexpr int kWriters = 8;
    // One protector per thread: they share no key in memory and can agree only through the file.
    std::vector<std::shared_ptr<AesGcmSecretProtector>> protectors;
    for (int i = 0; i < kWriters; ++i)
        protectors.push_back(std::make_shared<AesGcmSecretProtector>(file));
    // Sized beforehand, so each thread writes its own slot without a lock and nothing is moved
    // meanwhile.
    std::vector<std::optional<QByteArray>> sealed(kWriters);
    std::vector<std::thread> threads;
    for (int i = 0; i < kWriters; ++i)
        threads.emplace_back([&, i] { sealed[size_t(i)] = protectors[size_t(i)]->seal("n", "v", nullptr); });
    for (auto& t : threads)
        t.join();
    // Reads the key that remained in the file. A writer that had sealed with a key of its own,
    // later lost, would fail to open here.
    AesGcmSecretProtector reader(file);
    for (int i = 0; i < kWriters; ++i) {
        ASSERT_TRUE(sealed[size_t(i)]) << i;
        EXPECT_EQ(reader.open("n", *sealed[size_t(i)]), QByteArray("v")) << i;
    }
}
