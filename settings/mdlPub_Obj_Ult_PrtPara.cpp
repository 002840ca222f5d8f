/*
 * Lays out rows of page controls from their order, Visible flags and heights, so it has to run
 * again after one of these changes.
 */
#include "settings/mdlPub_Obj_Ult_PrtPara.h"

#include "core/DebugLog.h"

void TObj_Ult_PrtParaManage::Relayout(int top, int& bottom) {
    VisibleCount = 0;
    for (const auto& row : Rows)
        for (const auto& c : row->Controls)
            if (c) c->hide();
    int y = top;
    QString trace;
    for (const auto& row : Rows) {
        if (!row->Visible) continue;
        for (const auto& c : row->Controls) {
            if (!c) continue;
            c->move(c->x(), y);
            c->show();
        }
        ++VisibleCount;
        trace += row->Name + ",Top:" + QString::number(y) + ",TheHeight:" + QString::number(row->Height) +
                 ",SpaceOfHeight:" + QString::number(kRowGap) +
                 ",sum:" + QString::number(row->Height + kRowGap);
        // Rows 20 and 30 high from top 10 stand at 10 and 36, and bottom becomes 72.
        y += row->Height + kRowGap;
    }
    bottom = y;
    WriteDebugLog(trace);
}
