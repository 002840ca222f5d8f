#pragma once
// The feature table: whether a printer model has a named capability, the
// current feature model, the model family and the model-name normalisation.
#include <QString>
#include <QStringList>
#include <functional>
#include <mutex>

#define FTN_KEY(k) inline constexpr char k[] = #k;
#include "catalog/FtnKeys.inc"
#undef FTN_KEY

// Every key of the table, in table order.
const QStringList& FtnKeys();

// True when the key is in the table and the model is a member of its list.
// *list receives the key's list (empty for FTNNo_IsRibbon and unknown keys).
bool FtnIsSupportedByModel(const QString& key, const QString& model, QString* list = nullptr);
// The same question for the current feature model.
bool FtnIsSupported(const QString& key, QString* list = nullptr);

// The current feature model. Written on the user-interface thread when a
// model is applied; read from any thread (a copy, never torn).
class FtnModelText {
public:
    QString get() const {
        std::lock_guard<std::mutex> g(m_mutex);
        return m_text;
    }
    void set(const QString& text) {
        std::lock_guard<std::mutex> g(m_mutex);
        m_text = text;
    }

private:
    mutable std::mutex m_mutex;
    QString m_text;
};
extern FtnModelText gFtnModel;

// Model family: a family name and its ribbon and screen-file flags.
class TFTNClass {
public:
    TFTNClass() = default;
    virtual ~TFTNClass() = default;
    void SetName(const QString& name);
    QString GetName() const { return m_name; }
    virtual void Refresh();

    bool IsRibbon() const { return m_ribbon; }
    bool IsScreenFile() const { return m_screenFile; }

protected:
    QString m_name;
    bool m_ribbon = true;
    bool m_screenFile = true;
};

class TFTNBaseQuelmo : public TFTNClass {
public:
    TFTNBaseQuelmo();
    void Refresh() override { TFTNClass::Refresh(); }
};

class TFTNQuelmo : public TFTNBaseQuelmo {};

inline constexpr char kFtnFamilyName[] = "Quelmo";

// The command library's optional name mapping. Answers true with a name when
// it maps the model; until the library binding installs one, there is none.
using ModelNameTransform = std::function<bool(const QString& name, QString* answer)>;
void SetModelNameTransform(ModelNameTransform transform);

// The catalogue name for a name taken from the model combo box. The trace
// kind only tells the log where the name came from.
QString NormalizeModelName(const QString& name, int traceKind = 1);
