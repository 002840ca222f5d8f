/*
 * Frames are decided first and sent later. The Plan functions append one WireOp each and never
 * touch the port; a value that cannot go stays in the list as a Refused op, so it keeps its place
 * and caption for the report. FirstOutsideCodePage can search a finished plan before a connection
 * is opened. SendWirePlan then walks the same list in order, settles Refused and Call ops itself,
 * and passes the rest to sendOne, which picks the printer call by kind. The port must already be
 * open by then.
 */
#include "settings/WirePlan.h"

#include "core/Codepage.h"
#include "printer/KeyCmd.h"
#include "printer/PrinterCmdWords.h"
#include "printer/PrtCmd.h"
#include "printer/mdlPrtPort.h"
#include "settings/PageContract.h"

namespace {

// A text the code page lacks letters of goes out as nothing, named as refused.
void refuseOutsideCodePage(WireOp& op) {
    // Overwrites the kind, so it has to run after the planner has set kind and text, and before
    // push_back copies the op into the plan.
    if (Codepage::holdsAnsi(op.text)) return;
    op.kind = WireOp::Kind::Refused;
    op.outsideCodePage = true;
}

} // namespace

void PlanSetVal(WirePlan& plan, const QString& caption, const char* word, const QString& value, bool lower) {
    WireOp op;
    op.kind = WireOp::Kind::SetVal;
    op.caption = caption;
    op.word = word;
    op.text = value;
    op.lower = lower;
    refuseOutsideCodePage(op);
    plan.push_back(op);
}

void PlanSetKey(WirePlan& plan, const QString& caption, uint16_t id, const WireField& field,
                const QString& value, uint8_t access) {
    WireOp op;
    op.caption = caption;
    const WireValue v = ToWireValue(field, Wire::Key, value);
    // A refusal here leaves outsideCodePage false, so FirstOutsideCodePage does not name it; it
    // shows up only by its kind.
    op.kind = v.ok ? WireOp::Kind::SetKey : WireOp::Kind::Refused;
    op.id = id;
    op.width = field.width;
    op.number = v.number;
    op.access = access;
    op.text = value;
    plan.push_back(op);
}

void PlanSetKeyText(WirePlan& plan, const QString& caption, uint16_t id, const QString& text, int length,
                    uint8_t access) {
    WireOp op;
    op.kind = WireOp::Kind::SetKeyText;
    op.caption = caption;
    op.id = id;
    op.width = length;
    op.text = text;
    // WireOp starts with lower set to true; without this line the sender would be told to
    // lower-case the text.
    op.lower = false;
    op.access = access;
    refuseOutsideCodePage(op);
    plan.push_back(op);
}

void PlanSetKeyBytes(WirePlan& plan, const QString& caption, uint16_t id, const QByteArray& bytes,
                     uint8_t access) {
    WireOp op;
    op.kind = WireOp::Kind::SetKeyBytes;
    op.caption = caption;
    op.id = id;
    op.width = int(bytes.size());
    op.bytes = bytes;
    op.access = access;
    plan.push_back(op);
}

void PlanRefused(WirePlan& plan, const QString& caption) {
    WireOp op;
    op.kind = WireOp::Kind::Refused;
    op.caption = caption;
    plan.push_back(op);
}

void PlanDo(WirePlan& plan, const QByteArray& quotedWord, const QString& caption) {
    WireOp op;
    op.kind = WireOp::Kind::Do;
    op.word = quotedWord;
    op.caption = caption;
    plan.push_back(op);
}

namespace {

// Width 2 goes as a word and 4 as a dword; any other width, such as the 1 of a single code, goes
// as a byte. Success needs both a non-negative return and the ok flag at 1.
bool sendKey(const WireOp& op) {
    uint8_t ok = 0;
    int r = 0;
    if (op.width == 2)
        r = SetKeyWord(kvtWord, ok, op.access, op.id, uint16_t(op.number));
    else if (op.width == 4)
        r = SetKeyDword(kvtDword, ok, op.access, op.id, uint32_t(op.number));
    else
        r = SetKeyByte(kvtByte, ok, op.access, op.id, int(op.number));
    return r >= 0 && ok == 1;
}

} // namespace

QString FirstOutsideCodePage(const WirePlan& plan) {
    for (const WireOp& op : plan)
        if (op.outsideCodePage) return op.caption;
    return {};
}

namespace {

// A frame is sent once the link took it whole: writes get no answer, and a
// write that reached the socket's buffer may still never reach a printer that
// has gone. Looked at after each frame, so the first field lost is known.
bool sendOne(const WireOp& op) {
    switch (op.kind) {
    case WireOp::Kind::SetVal: {
        const QByteArray value = Codepage::toAnsi(op.text);
        // A quoted word is one the device object keeps outside the text layer's table.
        const QByteArray& word = op.word.startsWith('"') ? op.word : CmdWord(op.word.constData());
        // The text calls report success as 0, unlike the key calls below, which need a return of
        // at least 0 together with ok.
        return (op.lower ? SendSetValLower(word, value) : SendSetVal(word, value)) == 0;
    }
    case WireOp::Kind::SetKey:
        return sendKey(op);
    case WireOp::Kind::SetKeyText: {
        uint8_t ok = 0;
        const int r =
            SetKeyText(kvtText, ok, op.access, op.id, Codepage::toAnsi(op.text), uint8_t(op.width), op.lower);
        return r >= 0 && ok == 1;
    }
    case WireOp::Kind::SetKeyBytes: {
        uint8_t ok = 0;
        const int r = SetKeyBlock(kvtBlock, ok, op.access, op.id, op.bytes);
        return r >= 0 && ok == 1;
    }
    case WireOp::Kind::Do:
        return SendDo(op.word) == 0;
    case WireOp::Kind::Call:
    case WireOp::Kind::Refused:
        break;
    }
    return false;
}

} // namespace

void SendWirePlan(const WirePlan& plan, WriteTally& tally) {
    for (const WireOp& op : plan) {
        // Asked before each op, so once the tally holds the link for lost, later refused fields
        // are not reported here either.
        if (tally.linkLost()) return;
        if (op.kind == WireOp::Kind::Refused) {
            tally.refused(op.caption);
            continue;
        }
        if (op.kind == WireOp::Kind::Call) {
            // An unset call and one that returns false are both reported as refused, not as a
            // failed send, and the loop goes on to the next op.
            if (!op.call || !op.call()) tally.refused(op.caption);
            continue;
        }
        // The link is asked about only when the frame itself went out; either failure is reported
        // under this field's caption.
        if (!sendOne(op) || !PrtLinkHeldOn(nullptr))
            tally.sendFailed(op.caption, PrtPortErrorTextOn(nullptr));
    }
}
