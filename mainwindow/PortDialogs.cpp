/*
 * Fills and clears four global dialog pointers: creation makes only those still null and freeing
 * nulls them again, so both calls can be repeated.
 */
#include "mainwindow/PortDialogs.h"

void CreatePortDialogs() {
    if (!frmLPTSet) frmLPTSet = new TfrmLPTSet;
    if (!frmNetSet) frmNetSet = new TfrmNetSet;
    if (!frmRS232Set) frmRS232Set = new TfrmRS232Set;
    if (!Form21) Form21 = new TForm21;
}

void FreePortDialogs() {
    delete frmNetSet;
    frmNetSet = nullptr;
    delete frmRS232Set;
    frmRS232Set = nullptr;
    delete frmLPTSet;
    frmLPTSet = nullptr;
    delete Form21;
    Form21 = nullptr;
}
