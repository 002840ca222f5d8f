/*
 * Creates the command-variables object on demand and clears its global pointer before deleting it.
 */
#include "app/mdlGlobalCmdsVar.h"

TGlobalCmdsVar* gGlobalCmdsVar = nullptr;

void CreateGlobalCmdsVar() {
    if (!gGlobalCmdsVar) gGlobalCmdsVar = new TGlobalCmdsVar;
}

void FreeGlobalCmdsVar() {
    TGlobalCmdsVar* p = gGlobalCmdsVar;
    gGlobalCmdsVar = nullptr;
    delete p;
}
