// The Wi-Fi enterprise dialog: PEM blocks, certificate downloads against the
// simulator, the PKCS#12 split through the openssl command (real and faked),
// and the server settings.
#include "WirelessFixture.h"
#include "core/DialogFactory.h"
#include "tools/FrameWiFiSecret.h"
#include "tools/WirelessDialogs.h"

#include "ui_FrameWiFiSecret.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QProcess>
#include <QStandardPaths>
#include <iostream>

namespace {

const QByteArray kCertBegin("-----BEGIN CERTIFICATE-----");
const QByteArray kCertEnd("-----END CERTIFICATE-----");
const QByteArray kKeyBegin("-----BEGIN PRIVATE KEY-----");
const QByteArray kKeyEnd("-----END PRIVATE KEY-----");
const QString kPassword = QStringLiteral("Pw-Secret-7319");

QByteArray pem(const char* label, const char* body) {
    return QByteArray("-----BEGIN ") + label + "-----\n" + body + "\n-----END " + label + "-----\n";
}

// Runs openssl for a fixture; true on exit code 0.
bool openssl(const QString& folder, const QStringList& args) {
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(QStringLiteral("openssl"), args);
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Every file below a folder, read whole.
QByteArray allFilesBelow(const QString& folder) {
    QByteArray all;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly)) all += f.readAll();
    }
    return all;
}

// No split folder is left in the temporary folder (the test's own folders may be there).
bool noSplitFolder(const QString& folder) {
    return QDir(folder).entryList({"lablyn-cert-*"}, QDir::AllEntries | QDir::Hidden).isEmpty();
}

class Wifi : public WirelessFixture {
protected:
    explicit Wifi(int generation = 2) : WirelessFixture(generation) {}
    void SetUp() override {
        WirelessFixture::SetUp();
        if (HasFatalFailure()) return;
        ProtocolGen = printer.generation();
        savedTmp = qgetenv("TMPDIR");
        savedPath = qgetenv("PATH");
        qputenv("TMPDIR", QDir::cleanPath(tmp.path()).toUtf8());
        textModel = FirstModel(
            [](const QString& m) { return InRole("WifiEnterpriseText", m) && !InRole("LegacyText", m); });
        keyModel = FirstModel(
            [](const QString& m) { return !InRole("WifiEnterpriseText", m) && !InRole("LegacyText", m); });
        ASSERT_FALSE(textModel.isEmpty());
        ASSERT_FALSE(keyModel.isEmpty());
    }
    void TearDown() override {
        qputenv("TMPDIR", savedTmp);
        qputenv("PATH", savedPath);
        SetMarkerRoot({});
        gDebugAsked = gDebugAnswer = false;
        WirelessFixture::TearDown();
    }
    // Debug mode with its log below `logs`.
    void debugLog() {
        SetMarkerRoot(logs.path());
        gDebugAsked = gDebugAnswer = true;
    }
    QString box(size_t i) const { return i < rec.boxes.size() ? rec.boxes[i].text : QString(); }
    // Three PEM files as a split leaves them, beside the PKCS#12 copy's name.
    void splitFiles(TForm28& dlg) {
        files.write("ClientCert.pem", "Bag Attributes\n" + pem("CERTIFICATE", "Q0VSVA=="));
        files.write("Clientkey.pem", pem("PRIVATE KEY", "S0VZ"));
        files.write("RootCA.pem", pem("CERTIFICATE", "Q0E=") + pem("CERTIFICATE", "Q0Ey"));
        dlg.CertificateCopyPath = files.file("c.p12");
    }

    TempDir tmp, files, logs;
    QByteArray savedTmp, savedPath;
    QString textModel, keyModel;
};

class WifiGen1 : public Wifi {
protected:
    WifiGen1() : Wifi(1) {}
};

// Certificates and PKCS#12 files made by the openssl command.
struct Pkcs12Files {
    TempDir dir;
    bool made = false;
    bool legacyMade = false;
    Pkcs12Files() {
        const QString d = dir.path();
        const QStringList ec{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
        made = openssl(d, QStringList{"req", "-x509"} + ec +
                              QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-subj", "/CN=Test CA",
                                          "-days", "2"}) &&
               openssl(d, QStringList{"req"} + ec +
                              QStringList{"-keyout", "cl.key", "-out", "cl.csr", "-subj", "/CN=client"}) &&
               openssl(d, {"x509", "-req", "-in", "cl.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                           "-CAcreateserial", "-out", "cl.pem", "-days", "2"}) &&
               openssl(d, {"pkcs12", "-export", "-in", "cl.pem", "-inkey", "cl.key", "-certfile", "ca.pem",
                           "-passout", "pass:" + kPassword, "-out", "cur.p12"});
        legacyMade = made && openssl(d, {"pkcs12", "-export", "-legacy", "-certpbe", "PBE-SHA1-RC2-40", "-in",
                                         "cl.pem", "-inkey", "cl.key", "-certfile", "ca.pem", "-passout",
                                         "pass:" + kPassword, "-out", "old.p12"});
        // The client's certificate and key alone, without the CA certificate.
        noCaMade = made && openssl(d, {"pkcs12", "-export", "-in", "cl.pem", "-inkey", "cl.key", "-passout",
                                       "pass:" + kPassword, "-out", "noca.p12"});
    }
    bool noCaMade = false;
};

} // namespace

TEST(WifiPem, ExtractPemBlockTakesTheFirstBlockWhenItIsTheOneAsked) {
    const QByteArray cert = pem("CERTIFICATE", "MIIB");
    const QByteArray key = pem("PRIVATE KEY", "MIGH");
    const struct {
        const char* name;
        QByteArray file;
        bool keyMarkers;
        QByteArray want;
    } rows[] = {
        {"certificate after attributes", "Bag Attributes\n  localKeyID: 01 02\n" + cert, false,
         cert.trimmed()},
        {"unencrypted key", "Bag Attributes\n" + key, true, key.trimmed()},
        {"key asked of a certificate", cert, true, {}},
        {"encrypted key", pem("ENCRYPTED PRIVATE KEY", "MIGH"), true, {}},
        {"first dashes are no begin marker", "subject=CN = a---b\n" + cert, false, {}},
        {"end marker first", "-----END CERTIFICATE-----\n" + cert, false, {}},
        {"no end marker", "-----BEGIN CERTIFICATE-----\nMIIB\n", false, {}},
        {"other block ends it", "-----BEGIN CERTIFICATE-----\nMIIB\n-----END X509 CRL-----\n", false, {}},
        {"two blocks", cert + pem("CERTIFICATE", "SECOND"), false, cert.trimmed()},
        {"empty", "", false, {}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(TForm28::ExtractPemBlock(r.file, r.keyMarkers ? kKeyBegin : kCertBegin,
                                           r.keyMarkers ? kKeyEnd : kCertEnd),
                  r.want)
            << r.name;
}

TEST_F(Wifi, LayoutFollowsModeAndWay) {
    TForm28 dlg;
    EXPECT_EQ(dlg.height(), 470);
    EXPECT_EQ(dlg.ui->txtcertPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dlg.ui->txtPassword->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(dlg.ui->btnDownload->isEnabled()); // no file chosen yet
    EXPECT_EQ(dlg.windowTitle(), ToolText("lblCertificateDownload"));
    EXPECT_EQ(dlg.ui->cmbDownloadType->itemText(1), ToolText("gDownloadPem") + "(.pem)");
    for (int mode : {1, 2}) {
        dlg.SetServerMode(mode);
        dlg.LayoutForMode();
        EXPECT_EQ(dlg.ui->txtDomain->isHidden(), mode == 2);
        EXPECT_EQ(dlg.ui->txtUsername->isHidden(), mode == 1);
        EXPECT_EQ(dlg.ui->txtPassword->isHidden(), mode == 1);
        EXPECT_EQ(dlg.ui->lblPassword->isHidden(), mode == 1);
        EXPECT_EQ((mode == 1 ? dlg.ui->txtDomain : dlg.ui->txtUsername)->y(), 38);
        if (mode == 2) {
            EXPECT_EQ(dlg.ui->txtPassword->y(), 59);
        }
        EXPECT_EQ(dlg.ui->cmbDownloadType->currentIndex(), 0);
    }
    for (int way : {1, 0}) {
        dlg.ui->cmbDownloadType->setCurrentIndex(way);
        QGroupBox* shown = way == 1 ? dlg.ui->gDownloadPem : dlg.ui->GCertificateDownload;
        QGroupBox* other = way == 1 ? dlg.ui->GCertificateDownload : dlg.ui->gDownloadPem;
        EXPECT_FALSE(shown->isHidden());
        EXPECT_TRUE(other->isHidden());
        EXPECT_EQ(shown->y(), 54);
        EXPECT_EQ(dlg.ui->gDomainSet->y(), 54 + shown->height() + 10);
        EXPECT_EQ(dlg.ui->btnClose->y(), 380);
    }
    dlg.SetServerMode(0); // no such mode: kept
    EXPECT_EQ(dlg.ServerMode, 2);
}

TEST_F(Wifi, ChosenFileMustHaveAPlainName) {
    TForm28 dlg;
    files.write("my cert.p12", "x");
    files.write("cert.p12", "x");
    const struct {
        const char* name;
        bool taken;
    } rows[] = {{"my cert.p12", false}, {"cert.p12", true}};
    for (const auto& r : rows) {
        rec.onDialog([&](QDialog& d) {
            auto& fd = dynamic_cast<QFileDialog&>(d);
            EXPECT_EQ(fd.objectName(), "dlgOpen");
            EXPECT_EQ(fd.nameFilters(), QStringList{"*.p12;*.pfx (*.p12 *.pfx)"});
            fd.selectFile(files.file(r.name));
            return int(QDialog::Accepted);
        });
        if (!r.taken) rec.expect();
        dlg.ui->btnSelcetCa->click();
        EXPECT_EQ(!dlg.ui->txtlblCertificate->text().isEmpty(), r.taken) << r.name;
        EXPECT_EQ(dlg.ui->btnDownload->isEnabled(), r.taken) << r.name;
    }
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(box(0), CheckAsciiFileName("my cert.p12"));
}

TEST_F(Wifi, SplitFilesGoOutInOrderEachAnsweredOk) {
    TForm28 dlg;
    splitFiles(dlg);
    dlg.StepOk = true;
    rec.expect();
    dlg.DownloadSplitPems();
    ASSERT_TRUE(settled());
    EXPECT_EQ(sent(6), QStringList({"do wifi_client_cert", "raw wifi_client_cert", "do wifi_client_key",
                                    "raw wifi_client_key", "do wifi_root_ca", "raw wifi_root_ca"}));
    EXPECT_EQ(box(0), ToolText("_DownloadSuccess"));
    EXPECT_TRUE(dlg.StepOk);
    // One block each, the first of the CA file, without the attributes.
    EXPECT_EQ(printer.certificate("wifi_client_cert"), pem("CERTIFICATE", "Q0VSVA==").trimmed());
    EXPECT_EQ(printer.certificate("wifi_client_key"), pem("PRIVATE KEY", "S0VZ").trimmed());
    EXPECT_EQ(printer.certificate("wifi_root_ca"), pem("CERTIFICATE", "Q0E=").trimmed());
    EXPECT_TRUE(portClosed());
}

TEST_F(Wifi, AnswerOtherThanOkStopsTheNextFile) {
    const struct {
        const char* name;
        sim::Fault fault;
        bool ok;
    } rows[] = {
        // "O" in the first read, "K" in a later one.
        {"O then K", sim::Fault::splitAt(1, TForm28::kAnswerWaitMs + 500), true},
        {"NG", sim::Fault::wrong("NG"), false},
        {"OK with more", sim::Fault::wrong("OKAY"), false},
        {"disconnect", sim::Fault::disconnect(), false},
        {"silence", sim::Fault::silence(), false},
    };
    for (const auto& r : rows) {
        printer.clearFaults();
        printer.clearFrames();
        printer.setCertificateFault("wifi_client_cert", r.fault);
        rec.boxes.clear();
        TForm28 dlg;
        splitFiles(dlg);
        dlg.StepOk = true;
        rec.expect();
        dlg.DownloadSplitPems();
        ASSERT_TRUE(settled()) << r.name;
        EXPECT_EQ(dlg.StepOk, r.ok) << r.name;
        EXPECT_EQ(box(0), r.ok ? ToolText("_DownloadSuccess") : gErrTexts.ReadData) << r.name;
        if (!r.ok) {
            EXPECT_EQ(transcript(), QStringList({"do wifi_client_cert", "raw wifi_client_cert"})) << r.name;
        } else {
            EXPECT_EQ(sent(6).size(), 6) << r.name;
        }
    }
}

TEST_F(Wifi, SeparatePemFileGoesWhole) {
    TForm28 dlg;
    const QByteArray chain = pem("CERTIFICATE", "Q0E=") + pem("CERTIFICATE", "Q0Ey");
    files.write("chain.pem", chain);
    dlg.ui->cmbDownloadType->setCurrentIndex(1);
    dlg.ui->txtRootCA->setText(files.file("chain.pem"));
    EXPECT_TRUE(dlg.ui->btnRootCA->isEnabled());
    rec.expect();
    dlg.ui->btnRootCA->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(sent(2), QStringList({"do wifi_root_ca", "raw wifi_root_ca"}));
    EXPECT_EQ(printer.certificate("wifi_root_ca"), chain);
    EXPECT_EQ(box(0), ToolText("_DownloadSuccess"));
    EXPECT_TRUE(dlg.ui->btnRootCA->isEnabled());
    EXPECT_TRUE(portClosed());

    // The PKCS#12 way takes a block only; a file without one is not announced.
    printer.clearFrames();
    files.write("junk.pem", "not a certificate");
    dlg.ui->cmbDownloadType->setCurrentIndex(0);
    dlg.CertificateCopyPath = files.file("x.p12");
    rec.expect();
    EXPECT_FALSE(TForm28::DownloadPemFile(files.file("junk.pem"), "wifi_client_cert", false));
    EXPECT_EQ(box(1), gErrTexts.WriteData + "[0]");
    EXPECT_FALSE(printer.waitForFrames(1, 200));
}

// ---- the split through the openssl command ----

namespace {

// A stand-in for the openssl command: records its arguments, folder, file
// modes, environment and standard input, and writes the asked PEM file.
class FakeOpenssl {
public:
    explicit FakeOpenssl(bool refuseWithoutLegacy = false) {
        const QString d = QDir::cleanPath(bin.path());
        bin.write("key.pem", pem("PRIVATE KEY", "S0VZ"));
        bin.write("cert.pem", pem("CERTIFICATE", "Q0VSVA=="));
        bin.write("ca.pem", pem("CERTIFICATE", "Q0E="));
        QByteArray script = "#!/bin/sh\n"
                            "d='" +
                            d.toUtf8() +
                            "'\n"
                            "n=$(ls \"$d\" | grep -c '^call')\n"
                            "n=$((n+1))\n"
                            "{ for a in \"$@\"; do printf '[%s]' \"$a\"; done; printf '\\n'; pwd;\n"
                            "  stat -c '%a:%n' . * | tr '\\n' ' '; } > \"$d/call$n\"\n"
                            "env > \"$d/env$n\"\n"
                            "cat > \"$d/stdin$n\"\n"
                            "out=''; kind=''; prev=''; legacy=''\n"
                            "for a in \"$@\"; do\n"
                            "  [ \"$prev\" = -out ] && out=\"$a\"\n"
                            "  case \"$a\" in -nocerts) kind=key;; -clcerts) kind=cert;; -cacerts) kind=ca;;"
                            " -legacy) legacy=1;; esac\n"
                            "  prev=\"$a\"\n"
                            "done\n";
        if (refuseWithoutLegacy)
            script +=
                "if [ -z \"$legacy\" ]; then echo 'error:0308010C:unsupported:RC2-40-CBC' >&2; exit 1; fi\n";
        script += "cat \"$d/$kind.pem\" > \"$out\"\n";
        bin.write("openssl", script);
        QFile::setPermissions(bin.file("openssl"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        qputenv("PATH", d.toUtf8() + ":/usr/bin:/bin");
    }
    int calls() const { return QDir(bin.path()).entryList({"call*"}).size(); }
    QStringList call(int n) const {
        return QString::fromUtf8(bin.read(QStringLiteral("call%1").arg(n))).split('\n');
    }
    QByteArray env(int n) const { return bin.read(QStringLiteral("env%1").arg(n)); }
    QByteArray input(int n) const { return bin.read(QStringLiteral("stdin%1").arg(n)); }
    TempDir bin;
};

} // namespace

TEST_F(Wifi, PasswordReachesTheToolOnItsStandardInputOnly) {
    FakeOpenssl tool;
    files.write("cert.p12", "PKCS12");
    TForm28 dlg;
    dlg.ui->txtlblCertificate->setText(files.file("cert.p12"));
    dlg.ui->txtcertPassword->setText("  " + kPassword + " ");
    rec.expect();
    dlg.btnDownloadClick();
    ASSERT_TRUE(settled());
    EXPECT_EQ(box(0), ToolText("_DownloadSuccess"));
    ASSERT_EQ(tool.calls(), 3);
    const char* const selects[] = {"[-nocerts][-nodes]", "[-clcerts][-nokeys]", "[-cacerts][-nokeys]"};
    const char* const outs[] = {"Clientkey.pem", "ClientCert.pem", "RootCA.pem"};
    for (int i = 1; i <= 3; ++i) {
        const QStringList c = tool.call(i);
        ASSERT_GE(c.size(), 3);
        const QString folder = c[1];
        EXPECT_TRUE(folder.startsWith(QDir::cleanPath(tmp.path()) + "/")) << folder.toStdString();
        EXPECT_EQ(c[0], "[pkcs12][-in][" + folder + "/cert.p12][-passin][stdin]" + selects[i - 1] +
                            "[-out][" + folder + "/" + outs[i - 1] + "]");
        // Only the user may enter the folder or read what is in it.
        EXPECT_TRUE(c[2].contains("700:.")) << c[2].toStdString();
        for (const char* f : {"cert.p12", "Clientkey.pem", "ClientCert.pem", "RootCA.pem"})
            EXPECT_TRUE(c[2].contains(QStringLiteral("600:%1").arg(f))) << c[2].toStdString();
        EXPECT_EQ(tool.input(i), kPassword.toUtf8() + "\n");
        EXPECT_FALSE(tool.env(i).contains(kPassword.toUtf8()));
        EXPECT_FALSE(c[0].contains(kPassword));
    }
    EXPECT_TRUE(noSplitFolder(tmp.path())); // the split folder is gone
    EXPECT_EQ(sent(6).size(), 6);
    EXPECT_TRUE(dlg.ui->btnDownload->isEnabled());
}

TEST_F(Wifi, ToolRefusingAnOldFileIsAskedAgainWithItsLegacySet) {
    FakeOpenssl tool(true);
    files.write("cert.p12", "PKCS12");
    TForm28 dlg;
    dlg.ui->txtlblCertificate->setText(files.file("cert.p12"));
    dlg.ui->txtcertPassword->setText(kPassword);
    rec.expect();
    dlg.btnDownloadClick();
    ASSERT_TRUE(settled());
    EXPECT_EQ(box(0), ToolText("_DownloadSuccess"));
    ASSERT_EQ(tool.calls(), 6);
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(tool.call(i)[0].endsWith("[-legacy]"), i % 2 == 0) << i;
}

TEST_F(Wifi, NoRunWithoutAPasswordOrWithoutTheTool) {
    files.write("cert.p12", "PKCS12");
    {
        FakeOpenssl tool;
        TForm28 dlg;
        dlg.ui->txtlblCertificate->setText(files.file("cert.p12"));
        dlg.ui->txtcertPassword->setText("   ");
        rec.expect();
        dlg.btnDownloadClick();
        ASSERT_TRUE(settled());
        EXPECT_EQ(box(0), ToolText("certificateTip1"));
        EXPECT_EQ(tool.calls(), 0);
        EXPECT_TRUE(dlg.ui->btnDownload->isEnabled());
    }
    TempDir nothing;
    qputenv("PATH", QDir::cleanPath(nothing.path()).toUtf8());
    TForm28 dlg;
    dlg.ui->txtlblCertificate->setText(files.file("cert.p12"));
    dlg.ui->txtcertPassword->setText(kPassword);
    rec.expect();
    dlg.btnDownloadClick();
    ASSERT_TRUE(settled());
    EXPECT_EQ(box(1), ToolText("Lang_Wifi_OpensslMissing"));
    EXPECT_TRUE(noSplitFolder(tmp.path()));
    EXPECT_EQ(printer.connectionsAccepted(), 0);
}

TEST_F(Wifi, Pkcs12FilesSplitAndGoOutWithTheirBlocks) {
    Pkcs12Files made;
    ASSERT_TRUE(made.made) << "the openssl command could not make the fixtures";
    const struct {
        const char* file;
        bool present;
    } rows[] = {{"cur.p12", true}, {"old.p12", made.legacyMade}};
    for (const auto& r : rows) {
        if (!r.present) {
            std::cout << "note: this openssl cannot make an RC2-40 file; the legacy case is skipped\n";
            continue;
        }
        printer.clearFrames();
        rec.boxes.clear();
        const QByteArray before = made.dir.read(r.file);
        TForm28 dlg;
        dlg.ui->txtlblCertificate->setText(made.dir.file(r.file));
        dlg.ui->txtcertPassword->setText(kPassword);
        rec.expect();
        dlg.btnDownloadClick();
        ASSERT_TRUE(settled());
        EXPECT_EQ(box(0), ToolText("_DownloadSuccess")) << r.file;
        EXPECT_EQ(sent(6), QStringList({"do wifi_client_cert", "raw wifi_client_cert", "do wifi_client_key",
                                        "raw wifi_client_key", "do wifi_root_ca", "raw wifi_root_ca"}))
            << r.file;
        EXPECT_EQ(printer.certificate("wifi_client_cert"),
                  TForm28::ExtractPemBlock(made.dir.read("cl.pem"), kCertBegin, kCertEnd))
            << r.file;
        EXPECT_EQ(printer.certificate("wifi_client_key"),
                  TForm28::ExtractPemBlock(made.dir.read("cl.key"), kKeyBegin, kKeyEnd))
            << r.file;
        EXPECT_EQ(printer.certificate("wifi_root_ca"),
                  TForm28::ExtractPemBlock(made.dir.read("ca.pem"), kCertBegin, kCertEnd))
            << r.file;
        EXPECT_TRUE(noSplitFolder(tmp.path())) << r.file;
        EXPECT_EQ(made.dir.read(r.file), before) << r.file;
    }
}

TEST_F(Wifi, WrongPasswordSendsNothingAndLeavesNothing) {
    Pkcs12Files made;
    ASSERT_TRUE(made.made);
    TForm28 dlg;
    dlg.ui->txtlblCertificate->setText(made.dir.file("cur.p12"));
    dlg.ui->txtcertPassword->setText("not-the-password");
    rec.expect();
    dlg.btnDownloadClick();
    ASSERT_TRUE(settled());
    EXPECT_EQ(box(0), ToolText("certificateTip3"));
    EXPECT_EQ(rec.boxes.size(), 1u);
    EXPECT_FALSE(dlg.StepOk);
    EXPECT_EQ(printer.connectionsAccepted(), 0);
    EXPECT_TRUE(noSplitFolder(tmp.path()));
    EXPECT_TRUE(dlg.ui->btnDownload->isEnabled());
}

// A file that lacks one of the three parts would leave the printer half set
// up: all three are checked before the first do-word, and the missing one is named.
TEST_F(Wifi, Pkcs12WithoutTheCaCertificateSendsNothing) {
    Pkcs12Files made;
    ASSERT_TRUE(made.noCaMade) << "the openssl command could not make the fixtures";
    TForm28 dlg;
    dlg.ui->txtlblCertificate->setText(made.dir.file("noca.p12"));
    dlg.ui->txtcertPassword->setText(kPassword);
    rec.expect();
    dlg.btnDownloadClick();
    ASSERT_TRUE(settled());
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(box(0), ToolText("Lang_Wifi_P12Missing")
                          .replace("{0}", QDir::toNativeSeparators(made.dir.file("noca.p12")))
                          .replace("{1}", ToolText("Lang_Wifi_PartRootCa")));
    EXPECT_FALSE(dlg.StepOk);
    EXPECT_EQ(printer.connectionsAccepted(), 0);
    EXPECT_TRUE(noSplitFolder(tmp.path()));
    EXPECT_TRUE(dlg.ui->btnDownload->isEnabled());
}

TEST_F(Wifi, SplitMissingAPartNamesItAndSendsNothing) {
    const struct {
        const char* what;
        const char* emptied; // the fake tool's output left without its block
        QStringList parts;
    } rows[] = {
        {"no client certificate", "cert.pem", {"Lang_Wifi_PartClientCert"}},
        {"no private key block", "key.pem", {"Lang_Wifi_PartKey"}},
        {"no CA certificate", "ca.pem", {"Lang_Wifi_PartRootCa"}},
    };
    files.write("cert.p12", "PKCS12");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        FakeOpenssl tool;
        tool.bin.write(row.emptied, "Bag Attributes\n");
        rec.boxes.clear();
        TForm28 dlg;
        dlg.ui->txtlblCertificate->setText(files.file("cert.p12"));
        dlg.ui->txtcertPassword->setText(kPassword);
        rec.expect();
        dlg.btnDownloadClick();
        ASSERT_TRUE(settled());
        QStringList names;
        for (const QString& p : row.parts)
            names << ToolText(p);
        EXPECT_EQ(box(0), ToolText("Lang_Wifi_P12Missing")
                              .replace("{0}", QDir::toNativeSeparators(files.file("cert.p12")))
                              .replace("{1}", names.join(", ")));
        EXPECT_EQ(tool.calls(), 3);
        EXPECT_EQ(printer.connectionsAccepted(), 0);
        EXPECT_TRUE(noSplitFolder(tmp.path()));
    }
}

// An empty certificate file is refused by name, whichever way it is sent.
TEST_F(Wifi, EmptyCertificateFilesAreRefusedByName) {
    FakeOpenssl tool;
    files.write("empty.p12", QByteArray());
    files.write("empty.pem", QByteArray());
    {
        TForm28 dlg;
        dlg.ui->txtlblCertificate->setText(files.file("empty.p12"));
        dlg.ui->txtcertPassword->setText(kPassword);
        rec.expect();
        dlg.btnDownloadClick();
        ASSERT_TRUE(settled());
        EXPECT_EQ(box(0), EmptyFileText(files.file("empty.p12")));
        EXPECT_EQ(tool.calls(), 0);
    }
    TForm28 dlg;
    dlg.ui->cmbDownloadType->setCurrentIndex(1);
    dlg.cmbDownloadTypeChange();
    dlg.ui->txtRootCA->setText(files.file("empty.pem"));
    rec.expect();
    dlg.btnDownloadPem(dlg.ui->btnRootCA);
    ASSERT_TRUE(settled());
    EXPECT_EQ(box(1), EmptyFileText(files.file("empty.pem")));
    EXPECT_EQ(printer.connectionsAccepted(), 0);
}

// ---- server settings ----

TEST_F(Wifi, TextModelWritesNamePasswordThenMode) {
    useModel(textModel);
    debugLog();
    TForm28 dlg;
    dlg.SetServerMode(2);
    dlg.LayoutForMode();
    dlg.ui->txtUsername->setText("alice");
    dlg.ui->txtPassword->setText(kPassword);
    rec.expect();
    dlg.ui->btnSet->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(sent(3), QStringList({"setval wlan_eap_username alice", "setval wlan_key " + kPassword,
                                    "setkey 159 02"}));
    EXPECT_EQ(box(0), ToolText("msgSSC"));
    EXPECT_TRUE(portClosed());
    // The read-back shows the printer's password masked; no log holds it.
    printer.clearFrames();
    dlg.ReadServerSettings();
    ASSERT_TRUE(settled());
    EXPECT_EQ(transcript(), QStringList({"getval wlan_eap_username", "getval wlan_key", "getkey 125 "}));
    EXPECT_EQ(dlg.ui->txtUsername->text(), "alice");
    EXPECT_EQ(dlg.ui->txtPassword->text(), kPassword);
    EXPECT_EQ(dlg.ui->txtPassword->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(allFilesBelow(logs.path()).contains(kPassword.toUtf8()));
}

TEST_F(Wifi, EmptyEntriesAreRefusedAndThePortCloses) {
    useModel(textModel);
    const struct {
        int mode;
        const char *user, *password, *identity, *tip;
    } rows[] = {
        {1, "alice", "pw", "", "domianEmptyTip"},
        {2, " ", "pw", "corp", "usernameEmptyTip"},
        {2, "alice", "  ", "corp", "passwordEmptyTip"},
    };
    for (const auto& r : rows) {
        TForm28 dlg;
        dlg.SetServerMode(r.mode);
        dlg.ui->txtUsername->setText(r.user);
        dlg.ui->txtPassword->setText(r.password);
        dlg.ui->txtDomain->setText(r.identity);
        rec.boxes.clear();
        rec.expect();
        dlg.HttpSet();
        ASSERT_TRUE(settled());
        EXPECT_EQ(box(0), ToolText(r.tip)) << r.tip;
        EXPECT_TRUE(portClosed()) << r.tip;
    }
    EXPECT_FALSE(printer.waitForFrames(1, 200));
}

TEST_F(Wifi, TextsThePrinterCannotTakeAreRefused) {
    const struct {
        const char* what;
        bool text;
        QString user;
        const char* tip;
    } rows[] = {
        {"33 bytes by key", false, QString(33, 'u'), "Lang_Wifi_TextTooLong"},
        {"quote in a text frame", true, "al\"ice", "Lang_Wifi_TextBadChar"},
        {"outside the code page by key", false, QString::fromUtf8("用户"), "Lang_Word_NotInCodePage"},
        {"outside the code page in a text frame", true, QString::fromUtf8("Ωmega"),
         "Lang_Word_NotInCodePage"},
    };
    for (const auto& r : rows) {
        useModel(r.text ? textModel : keyModel);
        TForm28 dlg;
        dlg.SetServerMode(2);
        dlg.ui->txtUsername->setText(r.user);
        dlg.ui->txtPassword->setText("pw");
        rec.boxes.clear();
        rec.expect();
        dlg.HttpSet();
        ASSERT_TRUE(settled());
        EXPECT_EQ(box(0), FillFirst(ToolText(r.tip), dlg.ui->lblUsername->text())) << r.what;
        EXPECT_TRUE(portClosed()) << r.what;
    }
    // 32 bytes fit the key.
    useModel(keyModel);
    TForm28 dlg;
    dlg.SetServerMode(2);
    dlg.ui->txtUsername->setText(QString(32, 'u'));
    dlg.ui->txtPassword->setText("pw");
    rec.boxes.clear();
    rec.expect();
    dlg.HttpSet();
    ASSERT_TRUE(settled());
    EXPECT_EQ(box(0), ToolText("msgSSC"));
    EXPECT_EQ(sent(3).size(), 3);
}

TEST_F(WifiGen1, KeyModelInFactoryModeUnlocksWritesAndSaves) {
    useModel(keyModel);
    gNotFactory = 0;
    TForm28 dlg;
    dlg.SetServerMode(1);
    dlg.ui->txtDomain->setText("corp.example");
    rec.expect();
    dlg.HttpSet();
    ASSERT_TRUE(settled());
    QByteArray identity("corp.example");
    identity.resize(32, '\0');
    EXPECT_EQ(sent(4), QStringList({"do unlock_para", "setkey 161 " + QString::fromLatin1(identity.toHex()),
                                    "setkey 159 01", "do save_param_zone"}));
    for (const sim::Frame& f : printer.frames()) {
        if (f.kind == sim::Frame::Kind::Key) {
            EXPECT_EQ(f.access, 0);
        }
    }
    EXPECT_EQ(box(0), ToolText("msgSSC"));
}

TEST_F(WifiGen1, KeyModelReadsBack) {
    useModel(keyModel);
    for (int mode : {1, 2}) {
        printer.clearFrames();
        TForm28 dlg;
        dlg.SetServerMode(mode);
        dlg.FormShow();
        ASSERT_TRUE(settled());
        if (mode == 1) {
            EXPECT_EQ(transcript(), QStringList{"getkey 161 "});
            EXPECT_EQ(dlg.ui->txtDomain->text(), "sim.example");
        } else {
            EXPECT_EQ(transcript(), QStringList({"getkey 160 ", "getkey 125 "}));
            EXPECT_EQ(dlg.ui->txtUsername->text(), "sim-user");
            EXPECT_EQ(dlg.ui->txtPassword->text(), "sim-key-0001");
        }
        EXPECT_TRUE(portClosed());
    }
}

TEST_F(Wifi, DialogsAreRegisteredByClassName) {
    {
        WirelessDialogs registration;
        for (const char* name : {"TfrmAdvancedSettings", "TfrmSet_Bt_1", "TfrmSet_Bt_svcmask", "TForm28"})
            EXPECT_TRUE(DialogRegistered(name)) << name;
        std::unique_ptr<QDialog> dlg(CreateRegisteredDialog("TForm28"));
        ASSERT_TRUE(QMetaObject::invokeMethod(dlg.get(), "SetServerMode", Q_ARG(int, 2)));
        EXPECT_EQ(dynamic_cast<TForm28&>(*dlg).ServerMode, 2);
    }
    EXPECT_FALSE(DialogRegistered("TForm28"));
}
