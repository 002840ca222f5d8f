#include "settings/PageContract.h"

std::atomic<int> gParamReadCount{0};
GuardedText gParamReadFailText;
std::atomic<int> gParamReadMax{45};
