#pragma once

// The application's error display on Win32: its title and its box. Which
// failure is shown, and when, is the form's rule (Unit2.h, Report.h).

#include <windows.h>

#include <string>

// The path of this program's file; empty when Windows cannot say.
std::wstring ProgramFile();

// The application's title, from the name of the program's file by the title
// rule ("satwatcher.exe" gives "satwatcher"), lower case as Windows has it.
std::wstring ApplicationTitle();

// The error display's box: owned by `owner`, which takes no input while it
// is open, with `text`, the application's title, the stop icon and one OK
// button. Returns once it is dismissed.
void ShowBox(HWND owner, const std::wstring& text);
