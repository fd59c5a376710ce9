#pragma once

#include <windows.h>

// Makes `memo` take the dialog keys as the form's memo does: Enter breaks a
// line, Tab moves on to the next control. A multiline edit asks for every
// key, Tab included, which would keep the focus in it for good.
void GiveMemoTheFormsKeys(HWND memo);
