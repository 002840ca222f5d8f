#include "settings/PageContract.h"

#include "printer/mdlPrtPort.h"

std::atomic<int> gParamReadCount{0};
GuardedText gParamReadFailText;
std::atomic<int> gParamReadMax{45};

void ReadTally::failed(const QString& caption) {
    QString why = m_errRead;
    if (m_lookMs > 0 && !aborted()) {
        const QueryMark q = PrtLastQuery();
        bool late = PrtAnsweredLate(q.serial);
        if (!late) {
            late = PrtLookForLateAnswer(m_lookMs);
            if (!late) m_lookMs = 0;
        }
        if (late) {
            ++m_late;
            why = QString(m_lateText).replace(QStringLiteral("{0}"), QString::fromLatin1(q.word));
        }
    }
    gParamReadFailText.append(caption + why + QStringLiteral("\r\n"));
    m_failed << caption;
}
