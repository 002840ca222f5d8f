#pragma once
// Command-variables object: lives from start-up to shut-down, holds nothing yet.
class TGlobalCmdsVar {
public:
    TGlobalCmdsVar() = default;
    ~TGlobalCmdsVar() = default;
};

extern TGlobalCmdsVar* gGlobalCmdsVar;
void CreateGlobalCmdsVar();
void FreeGlobalCmdsVar();
