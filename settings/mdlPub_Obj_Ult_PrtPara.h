#pragma once
// Rows of page controls that appear and disappear with the model and the page's
// values; the manager stacks the visible rows one below the other.
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

// One row: controls standing on one line of a page. The row does not own them.
class TObj_Ult_PrtPara {
public:
    TObj_Ult_PrtPara() = default;
    ~TObj_Ult_PrtPara() { Clear(); }
    TObj_Ult_PrtPara(const TObj_Ult_PrtPara&) = delete;
    TObj_Ult_PrtPara& operator=(const TObj_Ult_PrtPara&) = delete;

    void AddControl(QWidget* control) { Controls.append(control); }
    void Clear() {
        while (!Controls.isEmpty())
            Controls.removeLast();
    }

    QList<QPointer<QWidget>> Controls;
    bool Visible = true;
    QString Name;   // shown only in the layout trace
    int Height = 0; // height of the row's tallest input control
};

class TObj_Ult_PrtParaManage {
public:
    static constexpr int kRowGap = 6;

    TObj_Ult_PrtParaManage() = default;
    ~TObj_Ult_PrtParaManage() { Clear(); }
    TObj_Ult_PrtParaManage(const TObj_Ult_PrtParaManage&) = delete;
    TObj_Ult_PrtParaManage& operator=(const TObj_Ult_PrtParaManage&) = delete;

    // Takes ownership of the row.
    void AddRow(TObj_Ult_PrtPara* row) { Rows.emplace_back(row); }
    void Clear() {
        while (!Rows.empty())
            Rows.pop_back();
    }
    // Hides every control, then shows the visible rows from `top` down; `bottom`
    // is the y below the last visible row, gap included (top when none is visible).
    void Relayout(int top, int& bottom);

    std::vector<std::unique_ptr<TObj_Ult_PrtPara>> Rows;
    int VisibleCount = 0;
};
