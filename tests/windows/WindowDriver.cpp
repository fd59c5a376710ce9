// window_driver.exe: drives the real satwatcher.exe from outside, as a user
// and the system would, for the end-to-end tests (end_to_end.py), under the
// same Wine. It reads one command a line on its standard input and answers
// each with one line of JSON on its standard output:
//
//   program FILE            names the program's file (satwatcher.exe unless
//                           told): its message boxes are the ones looked for
//   window MS               waits for the program's window
//   texts                   every control's text, by its name in the form
//   table                   the form's table the program is built from
//                           (Unit2Form.h), every field of it
//   form                    the window as made: its place, size and state,
//                           each control's class, place, size, text and
//                           styles, and the tab order; beside what the form
//                           Unit2.ui gives
//   click NAME              presses a button (BM_CLICK, posted)
//   press NAME              clicks the control with the mouse, as a user
//                           does: the window brought to the front, the
//                           pointer moved to the control's middle, the left
//                           button pressed and let go (SendInput)
//   key KEY...              types keys into the window in front, as the
//                           keyboard would (SendInput): RETURN, SPACE, TAB,
//                           SHIFT+TAB, LEFT, RIGHT, UP, DOWN, ESCAPE
//   focus                   the name of the control that has the keyboard
//                           focus in the program's window ("" for none;
//                           "SkyTable" for the sky panel's table)
//   settext NAME TEXT       puts TEXT (UTF-8, no blanks) into an edit box
//   tick MS                 waits for a tick that received something (the
//                           memo shows text), then gives every control's text
//   idle MS                 waits for a tick that received nothing (the memo
//                           is empty)
//   sky                     the sky panel of the reading for any receiver, as
//                           a screen reader reads it: each reading's caption
//                           and value, the list view's name (its window text,
//                           and what MSAA gives), its column headers and its
//                           rows, cell by cell
//   rect NAME               a control's place on the screen (its client area)
//   frame NAME              the same with its frame and edges
//   hide NAME               hides a control
//   rect-of CLASS ID        the place of control ID in another program's
//                           window of class CLASS
//   redraw                  has the window paint what it has still to paint
//   box MS                  waits for the program's message box: its title,
//                           text and how many boxes the program shows
//   boxes                   how many message boxes the program shows
//   dismiss MS              presses the box's OK and waits for it to go
//   close                   asks the window to close (WM_CLOSE)
//   expect CP HEX           what the window should show for received bytes
//                           HEX: the decoder's readings, as the window writes
//                           them with code page CP, the memo's text, the
//                           error box's text and the fix colour
//   launch CLASS MS SHOW PROGRAM [ARG]
//                           starts a program as shown by SHOW (SW_...),
//                           waits for its window of class CLASS to be shown
//                           and painted (or minimised); how long that took in
//                           milliseconds, and the process's ID
//   memory ID               the process's working set and its peak, in bytes
//   end ID MS               closes the process's windows, waits for it to end;
//                           its exit code
//   quit
//
// A failed command answers {"failure": "..."}.

#include <windows.h>
// These build on <windows.h>.
#include <commctrl.h>
#include <objbase.h>
#include <oleacc.h>
#include <psapi.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "DisplayUpdate.h"
#include "ErrorText.h"
#include "Readings.h"
#include "ReceivedTextDecoder.h"
#include "SkyPanel.h"
#include "Unit2Form.h"
#include "WideText.h"

namespace {

struct TFailure {
  std::string What;
};

// A JSON string of UTF-8 text.
std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + '"';
}

std::string Quoted(std::wstring_view text) { return Quoted(Utf8Text(text)); }

std::string Bytes(std::string_view hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  }
  return bytes;
}

// A window's name as a screen reader asks for it (MSAA), from any process.
std::string AccessibleName(HWND window) {
  IAccessible* accessible = nullptr;
  if (FAILED(::AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT),
                                          __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&accessible)))) {
    throw TFailure{"no accessible object"};
  }
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR name = nullptr;
  std::wstring text;
  if (accessible->get_accName(self, &name) == S_OK && name != nullptr) {
    text.assign(name, ::SysStringLen(name));
    ::SysFreeString(name);
  }
  accessible->Release();
  return Utf8Text(text);
}

template <typename Found>
auto WaitFor(int timeoutMs, Found found, int everyMs = 10) -> decltype(found()) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (auto result = found()) return result;
    if (std::chrono::steady_clock::now() >= end) return {};
    std::this_thread::sleep_for(std::chrono::milliseconds(everyMs));
  }
}

class TDriver {
 public:
  std::string Run(const std::string& command, std::istringstream& args);

 private:
  // The program's window, by its class alone: the title names the reading.
  static HWND ShownWindow() {
    HWND window = ::FindWindowW(kForm2Window.ClassName, nullptr);
    return window != nullptr && ::IsWindowVisible(window) ? window : nullptr;
  }

  HWND Window() {
    HWND window = ShownWindow();
    if (window == nullptr) throw TFailure{"no window"};
    return window;
  }

  const TFormControl& Control(std::string_view name) {
    for (const TFormControl& control : kForm2Controls) {
      if (Utf8Text(control.Name) == name) return control;
    }
    throw TFailure{"no control " + std::string(name)};
  }

  HWND ControlWindow(std::string_view name) {
    HWND control = ::GetDlgItem(Window(), Control(name).Id);
    if (control == nullptr) throw TFailure{"no window for " + std::string(name)};
    return control;
  }

  // A window's text, asked for as any program would; a program too busy
  // to answer for seconds is an answer too.
  static std::wstring Text(HWND window) {
    DWORD_PTR length = 0;
    if (::SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length) ==
        0) {
      throw TFailure{"the window does not answer"};
    }
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (::SendMessageTimeoutW(window, WM_GETTEXT, text.size(),
                              reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG, 5000,
                              &copied) == 0) {
      throw TFailure{"the window does not answer"};
    }
    text.resize(copied);
    return text;
  }

  std::string Texts() {
    HWND window = Window();
    std::string out = "{";
    for (const TFormControl& control : kForm2Controls) {
      if (out.size() > 1) out += ", ";
      out += Quoted(Utf8Text(control.Name)) + ": " + Quoted(Text(::GetDlgItem(window, control.Id)));
    }
    return out + "}";
  }

  // The sky panel's texts. The list view answers in the program's memory,
  // so what it is asked and where it writes go there.
  std::string Sky() {
    HWND window = Window();
    std::string out = "{\"captions\": [";
    for (int row = 0; row < 7; ++row) {
      out += (row > 0 ? ", " : "") + Quoted(Text(::GetDlgItem(window, kSkyCaptionId + row)));
    }
    out += "], \"values\": [";
    for (int row = 0; row < 7; ++row) {
      out += (row > 0 ? ", " : "") + Quoted(Text(::GetDlgItem(window, kSkyValueId + row)));
    }
    HWND table = ::GetDlgItem(window, kSkyTableId);
    if (table == nullptr) throw TFailure{"no satellite table"};
    out += "], \"name\": " + Quoted(Text(table)) +
           ", \"accessible_name\": " + Quoted(AccessibleName(table));
    DWORD processId = 0;
    ::GetWindowThreadProcessId(table, &processId);
    HANDLE process =
        ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
    if (process == nullptr) throw TFailure{"the program's memory cannot be reached"};
    constexpr std::size_t kAsked = 256;  // room for an LVITEMW or an LVCOLUMNW
    constexpr std::size_t kChars = 512;
    auto* remote = static_cast<char*>(::VirtualAllocEx(
        process, nullptr, kAsked + kChars * sizeof(wchar_t), MEM_COMMIT, PAGE_READWRITE));
    if (remote == nullptr) {
      ::CloseHandle(process);
      throw TFailure{"no memory in the program"};
    }
    auto* remoteText = reinterpret_cast<wchar_t*>(remote + kAsked);
    const auto ask = [&](UINT message, WPARAM which, const void* asked, std::size_t size) {
      const wchar_t none = L'\0';
      ::WriteProcessMemory(process, remoteText, &none, sizeof none, nullptr);
      ::WriteProcessMemory(process, remote, asked, size, nullptr);
      DWORD_PTR answer = 0;
      ::SendMessageTimeoutW(table, message, which, reinterpret_cast<LPARAM>(remote),
                            SMTO_ABORTIFHUNG, 5000, &answer);
      std::wstring text(kChars, L'\0');
      ::ReadProcessMemory(process, remoteText, text.data(), kChars * sizeof(wchar_t), nullptr);
      text.resize(text.find(L'\0'));
      return Quoted(Utf8Text(text));
    };
    out += ", \"headers\": [";
    for (int column = 0; column < 7; ++column) {
      LVCOLUMNW asked{};
      asked.mask = LVCF_TEXT;
      asked.pszText = remoteText;
      asked.cchTextMax = static_cast<int>(kChars);
      out += (column > 0 ? ", " : "") + ask(LVM_GETCOLUMNW, column, &asked, sizeof asked);
    }
    out += "], \"rows\": [";
    DWORD_PTR count = 0;
    ::SendMessageTimeoutW(table, LVM_GETITEMCOUNT, 0, 0, SMTO_ABORTIFHUNG, 5000, &count);
    for (DWORD_PTR item = 0; item < count; ++item) {
      out += item > 0 ? ", [" : "[";
      for (int column = 0; column < 7; ++column) {
        LVITEMW asked{};
        asked.iSubItem = column;
        asked.pszText = remoteText;
        asked.cchTextMax = static_cast<int>(kChars);
        out += (column > 0 ? ", " : "") + ask(LVM_GETITEMTEXTW, item, &asked, sizeof asked);
      }
      out += "]";
    }
    ::VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    ::CloseHandle(process);
    return out + "]}";
  }

  // The file name of a process's program, in lower case.
  static std::wstring ProgramOf(DWORD process) {
    HANDLE handle = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
    if (handle == nullptr) return {};
    wchar_t path[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    const BOOL found = ::QueryFullProcessImageNameW(handle, 0, path, &size);
    ::CloseHandle(handle);
    if (!found) return {};
    std::wstring name(path, size);
    name = name.substr(name.find_last_of(L"\\/") + 1);
    ::CharLowerBuffW(name.data(), static_cast<DWORD>(name.size()));
    return name;
  }

  // The program's message boxes: dialogs of its process that are shown.
  std::vector<HWND> Boxes() {
    struct TSearch {
      std::wstring Program;
      std::vector<HWND> Found;
    } search{program_, {}};
    ::EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
          auto& search = *reinterpret_cast<TSearch*>(data);
          wchar_t className[32] = {};
          ::GetClassNameW(window, className, 32);
          if (std::wstring_view(className) != L"#32770" || !::IsWindowVisible(window)) return TRUE;
          DWORD process = 0;
          ::GetWindowThreadProcessId(window, &process);
          if (ProgramOf(process) == search.Program) search.Found.push_back(window);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.Found;
  }

  // The box's message: its static control that holds text.
  static std::wstring BoxText(HWND box) {
    std::wstring message;
    for (HWND child = ::GetWindow(box, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
      wchar_t className[32] = {};
      ::GetClassNameW(child, className, 32);
      if (std::wstring_view(className) != L"Static") continue;
      const std::wstring text = Text(child);
      if (!text.empty()) message = text;
    }
    return message;
  }

  std::string Expect(std::istringstream& args) {
    UINT codePage = 0;
    std::string hex;
    args >> codePage >> hex;
    const std::string received = Bytes(hex);
    const TDisplayUpdate update = DecodeReceivedText(received);
    std::string out = "{\"texts\": {";
    bool first = true;
    for (const TReading& reading : ReadingsOf(update)) {
      const std::wstring text = reading.OwnText ? WideText(CP_UTF8, *reading.Text)
                                                : LineBreaks(WideText(codePage, *reading.Text));
      if (!first) out += ", ";
      first = false;
      out += Quoted(reading.Control) + ": " + Quoted(text);
    }
    out += "}, \"memo\": " + Quoted(LineBreaks(WideText(codePage, received)));
    // The error box's text: a date and time that does not read is made of
    // received bytes, shown as the controls show them.
    out += ", \"error\": " +
           (update.Error ? Quoted(LineBreaks(WideText(codePage, WithFullStop(*update.Error))))
                         : "null");
    out += ", \"fix_color\": ";
    if (update.FixColor) {
      out += "[" + std::to_string(update.FixColor->Red) + ", " +
             std::to_string(update.FixColor->Green) + ", " + std::to_string(update.FixColor->Blue) +
             "]";
    } else {
      out += "null";
    }
    return out + "}";
  }

  // The controls break lines at CR LF only: a lone CR or LF of the received
  // text is shown as one.
  static std::wstring LineBreaks(std::wstring_view text) {
    std::wstring out;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') {
        out += L"\r\n";
        ++i;
      } else if (text[i] == L'\r' || text[i] == L'\n') {
        out += L"\r\n";
      } else {
        out += text[i];
      }
    }
    return out;
  }

  static std::string Place(int left, int top, int width, int height) {
    return "\"left\": " + std::to_string(left) + ", \"top\": " + std::to_string(top) +
           ", \"width\": " + std::to_string(width) + ", \"height\": " + std::to_string(height);
  }

  static const char* ClassOf(TControlClass kind) {
    switch (kind) {
      case TControlClass::Label:
        return "Label";
      case TControlClass::Edit:
        return "Edit";
      case TControlClass::Button:
        return "Button";
      case TControlClass::Memo:
        return "Memo";
    }
    return "";
  }

  static std::string Flag(const char* name, bool on) {
    return std::string(", \"") + name + "\": " + (on ? "true" : "false");
  }

  static std::string Alignment(TAlignment alignment) {
    switch (alignment) {
      case TAlignment::Left:
        return "left";
      case TAlignment::Center:
        return "center";
      case TAlignment::Right:
        return "right";
    }
    return "?";
  }

  static std::string Font(const TFormFont& font) {
    if (font.Family == nullptr) return "null";
    return "{\"family\": " + Quoted(std::wstring_view(font.Family)) +
           ", \"points\": " + std::to_string(font.PointSize) + "}";
  }

  static std::string MaybeText(const wchar_t* text) {
    return text == nullptr ? "null" : Quoted(std::wstring_view(text));
  }

  std::string Table() {
    std::string out =
        "{\"window\": {" +
        Place(kForm2Window.Left, kForm2Window.Top, kForm2Window.Width, kForm2Window.Height) +
        ", \"class\": " + Quoted(std::wstring_view(kForm2Window.ClassName)) +
        ", \"name\": " + Quoted(std::wstring_view(kForm2Window.Name)) +
        ", \"caption\": " + Quoted(std::wstring_view(kForm2Window.Caption)) +
        ", \"font\": " + Font(kForm2Window.Font) + "}, \"controls\": [";
    bool first = true;
    for (const TFormControl& control : kForm2Controls) {
      out +=
          std::string(first ? "" : ", ") + "{\"name\": " + Quoted(std::wstring_view(control.Name)) +
          ", \"id\": " + std::to_string(control.Id) + ", \"class\": \"" + ClassOf(control.Class) +
          "\", " + Place(control.Left, control.Top, control.Width, control.Height) +
          ", \"caption\": " + Quoted(std::wstring_view(control.Caption)) +
          ", \"font\": " + Font(control.Font) + ", \"alignment\": \"" +
          Alignment(control.Alignment) + "\"" + Flag("auto_size", control.AutoSize) +
          ", \"tab_order\": " + std::to_string(control.TabOrder) +
          ", \"buddy\": " + MaybeText(control.Buddy) +
          Flag("horizontal_scroll_bar", control.HorizontalScrollBar) +
          Flag("vertical_scroll_bar", control.VerticalScrollBar) +
          Flag("word_wrap", control.WordWrap) +
          ", \"accessible_name\": " + MaybeText(control.AccessibleName) +
          ", \"accessible_description\": " + MaybeText(control.AccessibleDescription) + "}";
      first = false;
    }
    return out + "]}";
  }

  std::string Form() {
    HWND window = Window();
    RECT outer{};
    ::GetWindowRect(window, &outer);
    std::string made =
        "{\"window\": {" +
        Place(outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top) +
        ", \"caption\": " + Quoted(Text(window)) + Flag("zoomed", ::IsZoomed(window)) +
        Flag("iconic", ::IsIconic(window)) + "}, \"controls\": {";
    std::string given =
        "{\"window\": {" +
        Place(kForm2Window.Left, kForm2Window.Top, kForm2Window.Width, kForm2Window.Height) +
        ", \"caption\": " + Quoted(std::wstring_view(kForm2Window.Caption)) + "}, \"controls\": {";
    bool first = true;
    for (const TFormControl& control : kForm2Controls) {
      HWND child = ::GetDlgItem(window, control.Id);
      if (child == nullptr) throw TFailure{"no window for " + Utf8Text(control.Name)};
      RECT rect{};
      ::GetWindowRect(child, &rect);
      ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
      wchar_t className[32] = {};
      ::GetClassNameW(child, className, 32);
      const auto style = static_cast<DWORD>(::GetWindowLongPtrW(child, GWL_STYLE));
      const std::string name = Quoted(Utf8Text(control.Name));
      const std::string separator = first ? "" : ", ";
      first = false;
      made += separator + name + ": {\"class\": " + Quoted(std::wstring_view(className)) + ", " +
              Place(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top) +
              ", \"text\": " + Quoted(Text(child)) + Flag("visible", style & WS_VISIBLE) +
              Flag("tab_stop", style & WS_TABSTOP) + Flag("multiline", style & ES_MULTILINE) +
              Flag("horizontal_scroll_bar", style & WS_HSCROLL) +
              Flag("vertical_scroll_bar", style & WS_VSCROLL) +
              Flag("auto_horizontal_scroll", style & ES_AUTOHSCROLL) + "}";
      given += separator + name + ": {\"class\": \"" + ClassOf(control.Class) + "\", " +
               Place(control.Left, control.Top, control.Width, control.Height) +
               ", \"caption\": " + Quoted(std::wstring_view(control.Caption)) +
               ", \"tab_order\": " + std::to_string(control.TabOrder) +
               Flag("auto_size", control.AutoSize) +
               Flag("horizontal_scroll_bar", control.HorizontalScrollBar) +
               Flag("vertical_scroll_bar", control.VerticalScrollBar) +
               Flag("word_wrap", control.WordWrap) + "}";
    }
    // The order Tab takes through the controls, from the first that takes
    // the focus round to it again.
    std::string tabOrder;
    HWND first_stop = ::GetNextDlgTabItem(window, nullptr, FALSE);
    HWND stop = first_stop;
    for (int i = 0; stop != nullptr && i < 64; ++i) {
      if (!tabOrder.empty()) tabOrder += ", ";
      const int id = ::GetDlgCtrlID(stop);
      std::string name = "?";
      for (const TFormControl& control : kForm2Controls) {
        if (control.Id == id) name = Utf8Text(control.Name);
      }
      tabOrder += Quoted(name);
      stop = ::GetNextDlgTabItem(window, stop, FALSE);
      if (stop == first_stop) break;
    }
    return "{\"made\": " + made + "}, \"tab_order\": [" + tabOrder + "]}, \"form\": " + given +
           "}}}";
  }

  // Whether a window and its controls have painted all there is to paint.
  static bool Painted(HWND window) {
    if (::GetUpdateRect(window, nullptr, FALSE)) return false;
    for (HWND child = ::GetWindow(window, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
      if (::IsWindowVisible(child) && ::GetUpdateRect(child, nullptr, FALSE)) return false;
    }
    return true;
  }

  std::string Launch(std::istringstream& args) {
    std::string className, program, argument;
    int timeoutMs = 0;
    int show = SW_SHOWNORMAL;
    args >> className >> timeoutMs >> show >> program;
    std::getline(args >> std::ws, argument);
    std::wstring commandLine = L"\"" + WideText(CP_UTF8, program) + L"\"";
    if (!argument.empty()) commandLine += L" \"" + WideText(CP_UTF8, argument) + L"\"";
    const std::wstring windowClass = WideText(CP_UTF8, className);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(show);
    PROCESS_INFORMATION process{};
    LARGE_INTEGER frequency, start, end;
    ::QueryPerformanceFrequency(&frequency);
    ::QueryPerformanceCounter(&start);
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process)) {
      throw TFailure{"cannot start " + program};
    }
    ::CloseHandle(process.hThread);
    struct TSearch {
      DWORD Process;
      const std::wstring* Class;
      HWND Found;
    } search{process.dwProcessId, &windowClass, nullptr};
    const bool shown = WaitFor(
        timeoutMs,
        [&] {
          search.Found = nullptr;
          ::EnumWindows(
              [](HWND window, LPARAM data) -> BOOL {
                auto& search = *reinterpret_cast<TSearch*>(data);
                DWORD owner = 0;
                ::GetWindowThreadProcessId(window, &owner);
                wchar_t className[64] = {};
                ::GetClassNameW(window, className, 64);
                if (owner == search.Process && *search.Class == className &&
                    ::IsWindowVisible(window)) {
                  search.Found = window;
                  return FALSE;
                }
                return TRUE;
              },
              reinterpret_cast<LPARAM>(&search));
          // A minimised window paints nothing.
          return search.Found != nullptr && (::IsIconic(search.Found) || Painted(search.Found));
        },
        1);
    ::QueryPerformanceCounter(&end);
    ::CloseHandle(process.hProcess);
    if (!shown) throw TFailure{"no painted window of " + program};
    const double ms = 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) /
                      static_cast<double>(frequency.QuadPart);
    return "{\"ms\": " + std::to_string(ms) + ", \"id\": " + std::to_string(process.dwProcessId) +
           "}";
  }

  // The program's window in front, to take the keyboard and the mouse.
  void ToFront() {
    const HWND window = Window();
    ::SetForegroundWindow(window);
    if (!WaitFor(5000, [&] { return ::GetForegroundWindow() == window; })) {
      throw TFailure{"the window does not come to the front"};
    }
  }

  static void Send(std::vector<INPUT> inputs) {
    if (::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) !=
        inputs.size()) {
      throw TFailure{"SendInput failed"};
    }
    // Handled by the program before the next command looks.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }

  void Press(HWND control) {
    ToFront();
    RECT rect{};
    ::GetWindowRect(control, &rect);
    // The place goes with the click: a pointer moved apart (SetCursorPos)
    // may not be there yet when the click comes, and a fresh display's
    // pointer rests at its centre, on 離開.
    const int x = (rect.left + rect.right) / 2;
    const int y = (rect.top + rect.bottom) / 2;
    INPUT move{};
    move.type = INPUT_MOUSE;
    move.mi.dx = ::MulDiv(x, 65535, ::GetSystemMetrics(SM_CXSCREEN) - 1);
    move.mi.dy = ::MulDiv(y, 65535, ::GetSystemMetrics(SM_CYSCREEN) - 1);
    move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    INPUT down = move;
    down.mi.dwFlags |= MOUSEEVENTF_LEFTDOWN;
    INPUT up = move;
    up.mi.dwFlags |= MOUSEEVENTF_LEFTUP;
    Send({move, down, up});
  }

  static INPUT Key(WORD key, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    if (up) input.ki.dwFlags = KEYEVENTF_KEYUP;
    if (key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN) {
      input.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
    }
    return input;
  }

  void Type(const std::string& name) {
    static const std::pair<std::string_view, WORD> kKeys[] = {
        {"RETURN", VK_RETURN}, {"SPACE", VK_SPACE}, {"TAB", VK_TAB},   {"LEFT", VK_LEFT},
        {"RIGHT", VK_RIGHT},   {"UP", VK_UP},       {"DOWN", VK_DOWN}, {"ESCAPE", VK_ESCAPE}};
    std::string_view keyName = name;
    const bool shift = keyName.rfind("SHIFT+", 0) == 0;
    if (shift) keyName.remove_prefix(6);
    WORD key = 0;
    for (const auto& [known, code] : kKeys) {
      if (known == keyName) key = code;
    }
    if (key == 0) throw TFailure{"no key " + name};
    ToFront();
    std::vector<INPUT> inputs;
    if (shift) inputs.push_back(Key(VK_SHIFT, false));
    inputs.push_back(Key(key, false));
    inputs.push_back(Key(key, true));
    if (shift) inputs.push_back(Key(VK_SHIFT, true));
    Send(inputs);
  }

  std::string Focused() {
    const HWND window = Window();
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info)) {
      throw TFailure{"no thread information"};
    }
    if (info.hwndFocus == nullptr || ::GetParent(info.hwndFocus) != window) return "";
    const int id = ::GetDlgCtrlID(info.hwndFocus);
    for (const TFormControl& control : kForm2Controls) {
      if (control.Id == id) return Utf8Text(control.Name);
    }
    if (id == kSkyTableId) return "SkyTable";
    return "?";
  }

  std::wstring program_ = L"satwatcher.exe";
};

std::string TDriver::Run(const std::string& command, std::istringstream& args) {
  int timeoutMs = 0;
  if (command == "window") {
    args >> timeoutMs;
    const HWND window = WaitFor(timeoutMs, [] { return ShownWindow(); });
    if (window == nullptr) throw TFailure{"no window"};
    return "{}";
  }
  if (command == "program") {
    std::string name;
    args >> name;
    program_ = WideText(CP_UTF8, name);
    ::CharLowerBuffW(program_.data(), static_cast<DWORD>(program_.size()));
    return "{}";
  }
  if (command == "texts") return Texts();
  if (command == "sky") return Sky();
  if (command == "table") return Table();
  if (command == "form") return Form();
  if (command == "click") {
    std::string name;
    args >> name;
    ::PostMessageW(ControlWindow(name), BM_CLICK, 0, 0);
    return "{}";
  }
  if (command == "press") {
    std::string name;
    args >> name;
    Press(ControlWindow(name));
    return "{}";
  }
  if (command == "key") {
    std::string key;
    while (args >> key) Type(key);
    return "{}";
  }
  if (command == "focus") return "{\"focus\": " + Quoted(Focused()) + "}";
  if (command == "settext") {
    std::string name, text;
    args >> name >> text;
    const std::wstring wide = WideText(CP_UTF8, text);
    DWORD_PTR done = 0;
    ::SendMessageTimeoutW(ControlWindow(name), WM_SETTEXT, 0,
                          reinterpret_cast<LPARAM>(wide.c_str()), SMTO_ABORTIFHUNG, 5000, &done);
    return "{}";
  }
  if (command == "tick" || command == "idle") {
    args >> timeoutMs;
    HWND memo = ControlWindow("Memo1");
    const bool wantText = command == "tick";
    if (!WaitFor(timeoutMs, [&] { return Text(memo).empty() != wantText; })) {
      throw TFailure{wantText ? "no tick received anything" : "no tick received nothing"};
    }
    return Texts();
  }
  if (command == "hide") {
    std::string name;
    args >> name;
    ::ShowWindow(ControlWindow(name), SW_HIDE);
    return "{}";
  }
  if (command == "rect" || command == "rect-of" || command == "frame") {
    HWND control = nullptr;
    if (command == "rect" || command == "frame") {
      std::string name;
      args >> name;
      control = ControlWindow(name);
    } else {
      std::string className;
      int id = 0;
      args >> className >> id;
      HWND window = ::FindWindowW(WideText(CP_UTF8, className).c_str(), nullptr);
      if (window != nullptr) control = ::GetDlgItem(window, id);
      if (control == nullptr)
        throw TFailure{"no control " + std::to_string(id) + " in a " + className};
    }
    RECT rect{};
    if (command == "frame") {
      ::GetWindowRect(control, &rect);
    } else {
      ::GetClientRect(control, &rect);
      ::MapWindowPoints(control, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    }
    return "{\"left\": " + std::to_string(rect.left) + ", \"top\": " + std::to_string(rect.top) +
           ", \"right\": " + std::to_string(rect.right) +
           ", \"bottom\": " + std::to_string(rect.bottom) + "}";
  }
  if (command == "box") {
    args >> timeoutMs;
    const auto boxes = WaitFor(timeoutMs, [&] {
      auto found = Boxes();
      return found.empty() ? std::optional<std::vector<HWND>>() : std::optional(found);
    });
    if (!boxes) throw TFailure{"no message box"};
    HWND box = boxes->front();
    wchar_t title[256] = {};
    ::GetWindowTextW(box, title, 256);
    return "{\"title\": " + Quoted(std::wstring_view(title)) +
           ", \"text\": " + Quoted(BoxText(box)) + ", \"count\": " + std::to_string(boxes->size()) +
           "}";
  }
  if (command == "boxes") return "{\"count\": " + std::to_string(Boxes().size()) + "}";
  if (command == "dismiss") {
    args >> timeoutMs;
    const auto boxes = Boxes();
    if (boxes.empty()) throw TFailure{"no message box"};
    ::PostMessageW(boxes.front(), WM_COMMAND, IDOK, 0);
    if (!WaitFor(timeoutMs, [&] { return !::IsWindow(boxes.front()); })) {
      throw TFailure{"the box stays"};
    }
    return "{}";
  }
  if (command == "redraw") {
    // Whatever of the window is still to be painted, painted now.
    ::RedrawWindow(Window(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    return "{}";
  }
  if (command == "close") {
    ::PostMessageW(Window(), WM_CLOSE, 0, 0);
    return "{}";
  }
  if (command == "expect") return Expect(args);
  if (command == "launch") return Launch(args);
  if (command == "memory") {
    DWORD process = 0;
    args >> process;
    HANDLE handle =
        ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ, FALSE, process);
    if (handle == nullptr) throw TFailure{"no process " + std::to_string(process)};
    PROCESS_MEMORY_COUNTERS counters{};
    const BOOL got = ::K32GetProcessMemoryInfo(handle, &counters, sizeof counters);
    ::CloseHandle(handle);
    if (!got) throw TFailure{"no memory figures"};
    return "{\"working_set\": " + std::to_string(counters.WorkingSetSize) +
           ", \"peak_working_set\": " + std::to_string(counters.PeakWorkingSetSize) + "}";
  }
  if (command == "end") {
    DWORD process = 0;
    args >> process >> timeoutMs;
    HANDLE handle = ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
    if (handle == nullptr) throw TFailure{"no process " + std::to_string(process)};
    ::EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
          DWORD owner = 0;
          ::GetWindowThreadProcessId(window, &owner);
          if (owner == static_cast<DWORD>(data) && ::IsWindowVisible(window)) {
            ::PostMessageW(window, WM_CLOSE, 0, 0);
          }
          return TRUE;
        },
        static_cast<LPARAM>(process));
    const DWORD waited = ::WaitForSingleObject(handle, static_cast<DWORD>(timeoutMs));
    DWORD code = 0;
    ::GetExitCodeProcess(handle, &code);
    ::CloseHandle(handle);
    if (waited != WAIT_OBJECT_0) throw TFailure{"the process does not end"};
    return "{\"exit_code\": " + std::to_string(code) + "}";
  }
  throw TFailure{"unknown command " + command};
}

}  // namespace

int main() {
  // For MSAA, whose objects are this thread's.
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  TDriver driver;
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream args(line);
    std::string command;
    args >> command;
    if (command.empty()) continue;
    if (command == "quit") break;
    std::string answer;
    try {
      answer = driver.Run(command, args);
    } catch (const TFailure& failure) {
      answer = "{\"failure\": " + Quoted(failure.What) + "}";
    } catch (const std::exception& e) {
      answer = "{\"failure\": " + Quoted(std::string(e.what())) + "}";
    }
    std::cout << answer << std::endl;
  }
  return 0;
}
