#include "tools/FrameWiFiSecret.h"

#include "app/mdlConstLangV.h"
#include "app/mdlQarnVar.h"
#include "catalog/mdlConst_PrtName.h"
#include "core/Codepage.h"
#include "core/Notifier.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "platform/PrivateFile.h"
#include "printer/KeyCmd.h"
#include "printer/PrinterCmdWords.h"
#include "printer/PrtCmd.h"
#include "printer/mdlPrtPort.h"
#include "tools/ToolJob.h"
#include "tools/ToolServices.h"

#include "ui_FrameWiFiSecret.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>
#include <openssl/crypto.h>
#include <optional>

namespace {

const QByteArray kCertBegin("-----BEGIN CERTIFICATE-----");
const QByteArray kCertEnd("-----END CERTIFICATE-----");
const QByteArray kKeyBegin("-----BEGIN PRIVATE KEY-----");
const QByteArray kKeyEnd("-----END PRIVATE KEY-----");

// Enterprise parameters of the key protocol, 32-byte texts, and the one-byte mode.
constexpr uint16_t kIdentityKey = 0x00a1, kUserNameKey = 0x00a0, kPasswordKey = 0x007d, kModeKey = 0x009f;
constexpr uint8_t kTextLength = 32;

// Overwrites bytes that held a secret before they are freed.
void wipe(QByteArray& bytes) {
    if (!bytes.isEmpty()) OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
    bytes.clear();
}

QString currentModel() {
    return gQarnVar ? gQarnVar->GetPrtModelName() : QString();
}

bool inRole(const char* role) {
    return ModelInList(currentModel(), LocalModelList(QString::fromLatin1(role)));
}

void connectClick(QPushButton* b, QObject* context, const char* tag, std::function<void()> f) {
    QObject::connect(b, &QPushButton::clicked, context, [tag, f] { ToolGuard(QString::fromLatin1(tag), f); });
}

} // namespace

TForm28::TForm28(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::FrameWiFiSecret>()) {
    ui->setupUi(this);
    connect(ui->cmbDownloadType, &QComboBox::currentIndexChanged, this,
            [this] { ToolGuard(QStringLiteral("20240710_370201"), [this] { cmbDownloadTypeChange(); }); });
    connectClick(ui->btnSelcetCa, this, "20240710_370202", [this] { btnSelect1(); });
    for (QPushButton* b : {ui->btnSelcetPem1, ui->btnSelcetPem2, ui->btnSelcetPem3})
        connectClick(b, this, "20240710_370203", [this, b] { btnSelect2(b); });
    connectClick(ui->btnDownload, this, "20240710_370204", [this] { btnDownloadClick(); });
    for (QPushButton* b : {ui->btnClientkey, ui->btnClientCert, ui->btnRootCA})
        connectClick(b, this, "20240710_370205", [this, b] { btnDownloadPem(b); });
    connectClick(ui->btnSet, this, "20240710_370206", [this] { HttpSet(); });
    connectClick(ui->btnClose, this, "20240710_370207", [this] { btnCloseClick(); });
    for (QLineEdit* e : {ui->txtlblCertificate, ui->txtClientkey, ui->txtClientCert, ui->txtRootCA})
        connect(e, &QLineEdit::textChanged, this, [this] { updateDownloadButtons(); });
    FormCreate();
}

TForm28::~TForm28() = default;

void TForm28::SetServerMode(int mode) {
    if (mode == 1 || mode == 2) ServerMode = mode;
}

void TForm28::FormCreate() {
    ApplyLanguage();
    ApplyLanguageFont(this);
    resize(width(), 470);
    updateDownloadButtons();
}

void TForm28::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_shown) return;
    m_shown = true;
    ToolGuard(QStringLiteral("20240710_370208"), [this] { FormShow(); });
}

void TForm28::FormShow() {
    LayoutForMode();
    ReadServerSettings();
}

void TForm28::ApplyLanguage() {
    setWindowTitle(ToolText(QStringLiteral("lblCertificateDownload")));
    const QString p12 = ToolText(QStringLiteral("GCertificateDownload")) + QStringLiteral("(.p12 or .pfx)");
    const QString pem = ToolText(QStringLiteral("gDownloadPem")) + QStringLiteral("(.pem)");
    {
        const QSignalBlocker quiet(ui->cmbDownloadType);
        const int index = ui->cmbDownloadType->currentIndex();
        ui->cmbDownloadType->clear();
        ui->cmbDownloadType->addItems({p12, pem});
        ui->cmbDownloadType->setCurrentIndex(index < 0 ? 0 : index);
    }
    ui->GCertificateDownload->setTitle(p12);
    ui->gDownloadPem->setTitle(pem);
    ui->gDomainSet->setTitle(ToolText(QStringLiteral("gServerSet")));
    const std::pair<QWidget*, const char*> captions[] = {
        {ui->lblDownloadType, "lblDownloadType"},
        {ui->lblCertificate, "certificate"},
        {ui->lblCertPassword, "lblCertPassword"},
        {ui->lblClientkey, "lblClientkey"},
        {ui->lblClientCert, "lblClientCert"},
        {ui->lblRootCA, "lblRootCA"},
        {ui->btnDownload, "FormDownloadFont_btnDownload"},
        {ui->btnClientkey, "FormDownloadFont_btnDownload"},
        {ui->btnClientCert, "FormDownloadFont_btnDownload"},
        {ui->btnRootCA, "FormDownloadFont_btnDownload"},
        {ui->lblUsername, "FormWifiSetting_lblSSID"},
        {ui->lblPassword, "FormWifiSetting_lblPWD"},
        {ui->lblDomain, "lblDomain"},
        {ui->btnSet, "Lang_Word_Set"},
        {ui->btnClose, "FormRTC_btnClose"},
    };
    for (auto [w, key] : captions)
        w->setProperty("text", ToolText(QString::fromLatin1(key)));
    m_tip1 = ToolText(QStringLiteral("certificateTip1"));
    m_tip3 = ToolText(QStringLiteral("certificateTip3"));
    m_usernameEmpty = ToolText(QStringLiteral("usernameEmptyTip"));
    m_passwordEmpty = ToolText(QStringLiteral("passwordEmptyTip"));
    m_domainEmpty = ToolText(QStringLiteral("domianEmptyTip"));
}

// ---- layout ----

void TForm28::LayoutForMode() {
    {
        const QSignalBlocker quiet(ui->cmbDownloadType);
        ui->cmbDownloadType->setCurrentIndex(0);
    }
    cmbDownloadTypeChange();
    const bool identity = ServerMode != 2;
    for (QWidget* w : std::initializer_list<QWidget*>{ui->lblDomain, ui->txtDomain}) {
        w->move(w->x(), 38);
        w->setVisible(identity);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{ui->lblUsername, ui->txtUsername}) {
        w->move(w->x(), 38);
        w->setVisible(!identity);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{ui->lblPassword, ui->txtPassword}) {
        w->move(w->x(), 59);
        w->setVisible(!identity);
    }
}

void TForm28::cmbDownloadTypeChange() {
    const bool pem = ui->cmbDownloadType->currentIndex() == 1;
    QWidget* shown = pem ? ui->gDownloadPem : ui->GCertificateDownload;
    QWidget* hidden = pem ? ui->GCertificateDownload : ui->gDownloadPem;
    hidden->hide();
    shown->move(shown->x(), 54);
    shown->show();
    ui->gDomainSet->move(ui->gDomainSet->x(), shown->y() + shown->height() + 10);
    ui->btnClose->move(ui->btnClose->x(), 380);
}

void TForm28::updateDownloadButtons() {
    // A download button is live only when it has a file to send.
    ui->btnDownload->setEnabled(!ui->txtlblCertificate->text().isEmpty());
    ui->btnClientkey->setEnabled(!ui->txtClientkey->text().isEmpty());
    ui->btnClientCert->setEnabled(!ui->txtClientCert->text().isEmpty());
    ui->btnRootCA->setEnabled(!ui->txtRootCA->text().isEmpty());
}

// ---- choosing files ----

namespace {
// Runs an open dialog; the chosen path when its name is plain ASCII without blanks.
QString chooseFile(QWidget* owner, const QString& dialogName, const QString& filter) {
    QFileDialog dialog(owner);
    dialog.setObjectName(dialogName);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(filter);
    if (notifier().execDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    const QString path = dialog.selectedFiles().constFirst();
    const QString refused = CheckAsciiFileName(QFileInfo(path).fileName());
    if (!refused.isEmpty()) {
        ShowToolError(refused);
        return {};
    }
    return QDir::toNativeSeparators(path);
}
} // namespace

void TForm28::btnSelect1() {
    const QString path =
        chooseFile(this, QStringLiteral("dlgOpen"), QStringLiteral("*.p12;*.pfx (*.p12 *.pfx)"));
    if (!path.isEmpty()) ui->txtlblCertificate->setText(path);
}

void TForm28::btnSelect2(QPushButton* sender) {
    QLineEdit* row = sender == ui->btnSelcetPem1   ? ui->txtClientkey
                     : sender == ui->btnSelcetPem2 ? ui->txtClientCert
                     : sender == ui->btnSelcetPem3 ? ui->txtRootCA
                                                   : nullptr;
    if (!row) return;
    const QString path = chooseFile(this, QStringLiteral("dlgOpen1"), QStringLiteral("*.pem (*.pem)"));
    if (!path.isEmpty()) row->setText(path);
}

// ---- PKCS#12 download ----

void TForm28::btnDownloadClick() {
    if (ui->txtlblCertificate->text().isEmpty()) return;
    if (!FileCanBeSent(QDir::fromNativeSeparators(ui->txtlblCertificate->text()))) return;
    ui->btnDownload->setEnabled(false);
    StepOk = true;
    // Whatever happens, the split folder goes with the key in it, once the download has ended.
    auto cleanup = [this] {
        m_splitFolder.reset();
        CertificateCopyPath.clear();
        updateDownloadButtons();
    };
    SplitPkcs12();
    if (!StepOk || !DownloadSplitPems(cleanup)) cleanup();
}

bool TForm28::CopyFileTo(const QString& source, const QString& target, QString& error) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        error = FillFirst(ToolText(QStringLiteral("Lang_Tool_FileUnreadable")), source);
        return false;
    }
    QByteArray bytes = in.readAll();
    const bool read = in.error() == QFileDevice::NoError;
    in.close();
    if (!read) {
        wipe(bytes);
        error = FillFirst(ToolText(QStringLiteral("Lang_Tool_FileUnreadable")), source);
        return false;
    }
    QString why;
    const bool made = CreatePrivateFile(target, bytes, &why) == PrivateCreate::Created;
    wipe(bytes);
    if (!made) error = FillFirst(ToolText(QStringLiteral("Lang_Word_FileNotSaved")), target) + "\n" + why;
    return made;
}

TForm28::RunResult TForm28::RunAndWait(const QString& program, const QStringList& arguments,
                                       const QString& folder, const QByteArray& input, int timeoutMs) {
    RunResult r;
    QProcess p;
    p.setProgram(program);
    p.setArguments(arguments);
    p.setWorkingDirectory(folder);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(QIODevice::ReadWrite);
    if (!p.waitForStarted(timeoutMs)) {
        r.error = p.errorString();
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(2000);
        }
        return r;
    }
    r.started = true;
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs)) {
        r.timedOut = true;
        p.kill();
        p.waitForFinished(2000);
    }
    r.crashed = p.exitStatus() != QProcess::NormalExit;
    r.exitCode = p.exitCode();
    r.stderrText = p.readAllStandardError();
    return r;
}

void TForm28::SplitPkcs12() {
    const QString password = ui->txtcertPassword->text().trimmed();
    if (password.isEmpty()) {
        StepOk = false;
        ShowToolError(m_tip1);
        return;
    }
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty()) {
        StepOk = false;
        ShowToolError(ToolText(QStringLiteral("Lang_Wifi_OpensslMissing")));
        return;
    }
    // A new folder only the user can enter (mkdtemp makes it 0700).
    m_splitFolder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/lablyn-cert-XXXXXX"));
    if (!m_splitFolder->isValid()) {
        StepOk = false;
        ShowToolError(m_splitFolder->errorString());
        return;
    }
    const QString folder = QFileInfo(m_splitFolder->path()).absoluteFilePath();
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    CertificateCopyPath = folder + "/" + QFileInfo(ui->txtlblCertificate->text()).fileName();
    QString error;
    if (!CopyFileTo(QDir::fromNativeSeparators(ui->txtlblCertificate->text()), CertificateCopyPath, error)) {
        StepOk = false;
        ShowToolError(error);
        return;
    }
    struct Split {
        QString out;
        QStringList select;
    };
    const Split splits[] = {
        {folder + "/Clientkey.pem", {"-nocerts", "-nodes"}},
        {folder + "/ClientCert.pem", {"-clcerts", "-nokeys"}},
        {folder + "/RootCA.pem", {"-cacerts", "-nokeys"}},
    };
    // The outputs exist before the tool writes them, so they stay 0600.
    for (const Split& s : splits) {
        QString why;
        if (CreatePrivateFile(s.out, {}, &why) != PrivateCreate::Created) {
            StepOk = false;
            ShowToolError(FillFirst(ToolText(QStringLiteral("Lang_Word_FileNotSaved")), s.out) + "\n" + why);
            return;
        }
    }
    // The password reaches the tool on its standard input only.
    QByteArray input = password.toUtf8();
    input.append('\n');
    const auto wipeInput = qScopeGuard([&input] { wipe(input); });
    for (const Split& s : splits) {
        QStringList args{QStringLiteral("pkcs12"), QStringLiteral("-in"), CertificateCopyPath,
                         QStringLiteral("-passin"), QStringLiteral("stdin")};
        args << s.select << QStringLiteral("-out") << s.out;
        RunResult r = RunAndWait(openssl, args, folder, input, kOpensslTimeoutMs);
        // OpenSSL 3 refuses the ciphers of older files unless asked for its legacy set.
        const bool refusedOld = r.started && !r.timedOut &&
                                (r.exitCode != 0 || r.crashed || QFileInfo(s.out).size() == 0) &&
                                r.stderrText.contains("unsupported");
        if (refusedOld)
            r = RunAndWait(openssl, args << QStringLiteral("-legacy"), folder, input, kOpensslTimeoutMs);
        if (!r.started) {
            StepOk = false;
            ShowToolError(r.error);
            return;
        }
        if (!r.ok()) {
            StepOk = false;
            ShowToolError(m_tip3);
            return;
        }
    }
    if (QFileInfo(splits[0].out).size() == 0) {
        StepOk = false;
        ShowToolError(m_tip3);
        return;
    }
    // All three parts, before the printer hears of the first: one missing would
    // leave it with a certificate and key it cannot use.
    struct Part {
        const Split& split;
        const QByteArray &begin, &end;
        const char* name;
    };
    const Part parts[] = {
        {splits[1], kCertBegin, kCertEnd, "Lang_Wifi_PartClientCert"},
        {splits[0], kKeyBegin, kKeyEnd, "Lang_Wifi_PartKey"},
        {splits[2], kCertBegin, kCertEnd, "Lang_Wifi_PartRootCa"},
    };
    QStringList missing;
    for (const Part& part : parts) {
        QFile f(part.split.out);
        QByteArray bytes;
        if (f.open(QIODevice::ReadOnly)) bytes = f.readAll();
        QByteArray block = ExtractPemBlock(bytes, part.begin, part.end);
        if (block.isEmpty()) missing << ToolText(QString::fromLatin1(part.name));
        wipe(bytes);
        wipe(block);
    }
    if (!missing.isEmpty()) {
        StepOk = false;
        ShowToolError(ToolText(QStringLiteral("Lang_Wifi_P12Missing"))
                          .replace("{0}", QDir::toNativeSeparators(ui->txtlblCertificate->text()))
                          .replace("{1}", missing.join(QStringLiteral(", "))));
    }
}

bool TForm28::DownloadSplitPems(std::function<void()> then) {
    const QString folder = QFileInfo(CertificateCopyPath).absolutePath();
    const bool whole = ui->cmbDownloadType->currentIndex() != 0;
    auto ok = std::make_shared<bool>(false);
    // The three files go out on the dialog's worker; each waits for the printer's "OK".
    const bool started = RunToolWork(
        this,
        [folder, whole, ok](const PortStage& job) {
            ToolSession port(ToolSession::Kind::CurrentPort);
            if (!port.ok()) return;
            const std::pair<const char*, const char*> files[] = {
                {"ClientCert.pem", "wifi_client_cert"},
                {"Clientkey.pem", "wifi_client_key"},
                {"RootCA.pem", "wifi_root_ca"},
            };
            for (auto [name, word] : files)
                if (job.cancelled() ||
                    !DownloadPemFile(folder + "/" + QString::fromLatin1(name), word, whole))
                    return;
            port.close();
            *ok = true;
            ShowToolInfo(ToolText(QStringLiteral("_DownloadSuccess")));
        },
        [this, ok, then = std::move(then)] {
            StepOk = *ok;
            if (then) then();
        });
    if (!started) StepOk = false;
    return started;
}

// ---- one PEM file ----

QByteArray TForm28::ExtractPemBlock(const QByteArray& bytes, const QByteArray& beginMarker,
                                    const QByteArray& endMarker) {
    static const QByteArray run("---");
    const qsizetype first = bytes.indexOf(run);
    if (first < 0 || bytes.mid(first, beginMarker.size()) != beginMarker) return {};
    const qsizetype next = bytes.indexOf(run, first + beginMarker.size());
    if (next < 0 || bytes.mid(next, endMarker.size()) != endMarker) return {};
    return bytes.mid(first, next + endMarker.size() - first);
}

bool TForm28::DownloadPemFile(const QString& file, const char* word, bool whole) {
    QByteArray bytes, data;
    const auto wipeAll = qScopeGuard([&] {
        wipe(bytes);
        wipe(data);
    });
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        ShowToolError(FillFirst(ToolText(QStringLiteral("Lang_Tool_FileUnreadable")), file));
        return false;
    }
    bytes = in.readAll();
    in.close();
    if (!whole) {
        const bool key = qstrcmp(word, "wifi_client_key") == 0;
        data = ExtractPemBlock(bytes, key ? kKeyBegin : kCertBegin, key ? kKeyEnd : kCertEnd);
    } else {
        data = bytes;
    }
    // Checked before the printer is told: it would wait for text that never comes.
    if (data.isEmpty()) {
        ShowToolError(gErrTexts.WriteData + "[0]");
        return false;
    }
    DrainInput();
    if (SendDoOpen(CmdWord(word)) != 0) {
        ShowWriteFailed();
        return false;
    }
    if (PrtWriteData(reinterpret_cast<const uint8_t*>(data.constData()), int(data.size())) != 0) {
        ShowToolError(gErrTexts.WriteData + "[1]");
        return false;
    }
    if (readCertificateAnswer() != "OK") {
        ShowToolError(gErrTexts.ReadData);
        return false;
    }
    return true;
}

QByteArray TForm28::readCertificateAnswer() {
    // Up to three reads; each waits for the missing letters of "OK" (the
    // library's reads do not wait), so a printer that goes quiet or away ends it.
    QByteArray text;
    for (int i = 0; i < 3 && text != "OK"; ++i) {
        const int need = std::max<int>(1, 2 - int(text.size()));
        const int waited = PrtWaitAnswer(kAnswerWaitMs, AnswerEnd::exactly(need));
        uint8_t buffer[24] = {};
        int got = 0;
        const int r = PrtReadData(buffer, int(sizeof buffer), got);
        for (int j = 0; j < got; ++j)
            if (buffer[j] != 0) text += char(buffer[j]);
        if (r != 0 || waited != 0) break;
        if (text.size() >= 2 && text != "OK") break; // it can only grow away from "OK"
    }
    return text;
}

void TForm28::btnDownloadPem(QPushButton* sender) {
    struct Row {
        QPushButton* button;
        QLineEdit* edit;
        const char* word;
    };
    const Row rows[] = {
        {ui->btnClientkey, ui->txtClientkey, "wifi_client_key"},
        {ui->btnClientCert, ui->txtClientCert, "wifi_client_cert"},
        {ui->btnRootCA, ui->txtRootCA, "wifi_root_ca"},
    };
    for (const Row& row : rows) {
        if (row.button != sender) continue;
        if (row.edit->text().isEmpty()) return;
        const QString file = QDir::fromNativeSeparators(row.edit->text());
        if (!FileCanBeSent(file)) return;
        const bool whole = ui->cmbDownloadType->currentIndex() != 0;
        const char* word = row.word;
        auto ok = std::make_shared<bool>(false);
        row.button->setEnabled(false);
        const bool started = RunToolWork(
            this,
            [file, word, whole, ok](const PortStage&) {
                ToolSession port(ToolSession::Kind::CurrentPort);
                if (!port.ok()) return;
                *ok = DownloadPemFile(file, word, whole);
                port.close();
                if (*ok) ShowToolInfo(ToolText(QStringLiteral("_DownloadSuccess")));
            },
            [this, ok] {
                StepOk = *ok;
                updateDownloadButtons();
            });
        if (!started) updateDownloadButtons();
        return;
    }
}

// ---- server settings ----

bool TForm28::textModel() const {
    return inRole("WifiEnterpriseText");
}

bool TForm28::checkSendable(const QString& text, const QString& caption, bool byKey) {
    if (!TextFitsCodePage(text, caption)) return false;
    const QByteArray ansi = Codepage::toAnsi(text);
    // A quote or a line break would end the text frame early.
    bool bad = false;
    if (!byKey)
        for (QChar c : text)
            bad |= c == QLatin1Char('"') || c.unicode() < 0x20 || c.unicode() == 0x7f;
    if (bad) {
        ShowToolError(FillFirst(ToolText(QStringLiteral("Lang_Wifi_TextBadChar")), caption));
        return false;
    }
    if (byKey && ansi.size() > kTextLength) {
        ShowToolError(FillFirst(ToolText(QStringLiteral("Lang_Wifi_TextTooLong")), caption));
        return false;
    }
    return true;
}

void TForm28::HttpSet() {
    const QString user = ui->txtUsername->text();
    const QString password = ui->txtPassword->text();
    const QString identity = ui->txtDomain->text();
    // Everything is checked before the port is taken.
    if (ServerMode == 2 && user.trimmed().isEmpty()) return ShowToolError(m_usernameEmpty);
    if (ServerMode == 2 && password.trimmed().isEmpty()) return ShowToolError(m_passwordEmpty);
    if (ServerMode == 1 && identity.trimmed().isEmpty()) return ShowToolError(m_domainEmpty);
    const bool byText = textModel();
    struct Field {
        QString text;
        QLabel* caption;
        const char* word;
        uint16_t key;
    };
    const Field fields[] = {
        {user, ui->lblUsername, "wlan_eap_username", kUserNameKey},
        {password, ui->lblPassword, "wlan_key", kPasswordKey},
        {identity, ui->lblDomain, "wlan_eap_identify", kIdentityKey},
    };
    for (const Field& f : fields)
        if (!f.text.trimmed().isEmpty() && !checkSendable(f.text, f.caption->text(), !byText)) return;

    struct Value {
        QString text;
        const char* word;
        uint16_t key;
    };
    QList<Value> values;
    for (const Field& f : fields)
        if (!f.text.trimmed().isEmpty()) values << Value{f.text, f.word, f.key};
    const bool unlocked = ProtocolGen == 1 || inRole("LegacyText");
    const bool factory = gNotFactory == 0;
    const uint8_t access = uint8_t(gNotFactory);
    const auto mode = uint8_t(ServerMode);
    // The values go out on the dialog's worker.
    RunToolWork(this, [values, byText, unlocked, factory, access, mode](const PortStage&) {
        ToolSession port(ToolSession::Kind::CurrentPort);
        if (!port.ok()) return;
        bool failed = false;
        uint8_t ok = 0;
        if (factory && unlocked) failed |= SendDoCmd(kvtWord, ok, KeyCmdParts().UnlockPara, false) != 0;
        for (const Value& v : values) {
            QByteArray value = Codepage::toAnsi(v.text);
            if (byText)
                failed |= SendSetValLogged(CmdWord(v.word), value) != 0;
            else
                failed |= SetKeyText(kvtText, ok, access, v.key, value, kTextLength, false) != 0;
            wipe(value);
        }
        failed |= SetKeyByte(kvtByte, ok, access, kModeKey, mode) != 0;
        if (unlocked) failed |= SendDoCmd(kvtWord, ok, KeyCmdParts().SaveParamZone, false) != 0;
        port.close();
        if (failed)
            ShowWriteFailed();
        else
            ShowToolInfo(ToolText(QStringLiteral("msgSSC")));
    });
}

void TForm28::ReadServerSettings() {
    const bool byText = textModel();
    const uint8_t access = uint8_t(gNotFactory);
    const int mode = ServerMode;
    // Read on the dialog's worker; each edit shows its answer when they are in.
    struct Read {
        std::optional<QString> identity, user, password;
    };
    auto read = std::make_shared<Read>();
    RunToolWork(
        this,
        [byText, access, mode, read](const PortStage&) {
            ToolSession port(ToolSession::Kind::CurrentPort);
            if (!port.ok()) return;
            DrainInput();
            auto readText = [](const char* word, std::optional<QString>& into) {
                QString answer;
                int count = 0;
                GetValLogged(CmdWord(word), answer, count);
                into = answer;
            };
            auto readKey = [access](uint16_t id, std::optional<QString>& into) {
                uint8_t ok = 0;
                QString text;
                GetKeyText(kvtText, ok, access, id, kTextLength, text, false);
                if (ok == 1) into = text;
            };
            if (mode == 1) {
                if (byText)
                    readText("wlan_eap_identify", read->identity);
                else
                    readKey(kIdentityKey, read->identity);
            } else if (mode == 2) {
                if (byText) {
                    readText("wlan_eap_username", read->user);
                    readText("wlan_key", read->password);
                } else {
                    readKey(kUserNameKey, read->user);
                }
                readKey(kPasswordKey, read->password);
            }
        },
        [this, read] {
            if (read->identity) ui->txtDomain->setText(*read->identity);
            if (read->user) ui->txtUsername->setText(*read->user);
            if (read->password) ui->txtPassword->setText(*read->password);
        });
}

void TForm28::btnCloseClick() {
    close();
}
