#include "app/mdlGlobalVar.h"

// The optional command library is not bound yet: the program runs as without it.
void TGlobalVar::InitCommandsDll() {}
void TGlobalVar::UninitCommandsDll() {}
