#pragma once
// Hands freed heap pages back to the system (the start-up peak is not needed later).
void TrimWorkingSet();
