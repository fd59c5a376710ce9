// sky_draw.exe: what drawing the sky panel costs a tick, under Wine or on
// Windows. The panel is made in a hidden window at 96 dpi (or the dpi given
// as the first argument) and shown a sky of 41 satellites on 52 signals;
// then, each round, the plot and the bars are painted whole (WM_PRINTCLIENT,
// the same painting WM_PAINT does), and the panel is shown a view with
// every SNR changed (what most ticks of a moving sky write). Then the same
// again with every satellite moved as well, so that the plot's marks are
// drawn again too. Prints the median and the slowest round of each, in
// microseconds; the slowest painting holds the first, which makes the
// drawings' images. The target: the painting under 1 ms a tick.
//
//   sky_draw.exe [DPI] [ROUNDS]

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "Dpi.h"
#include "SkyPanel.h"

namespace {

double Now() {
  LARGE_INTEGER frequency{};
  LARGE_INTEGER counter{};
  ::QueryPerformanceFrequency(&frequency);
  ::QueryPerformanceCounter(&counter);
  return static_cast<double>(counter.QuadPart) * 1e6 / static_cast<double>(frequency.QuadPart);
}

// `moved`: each satellite a little further along its way each tick.
TSkyView Sky(int tick, bool moved = false) {
  static constexpr const char* kSystems[]{"GPS", "GLONASS", "Galileo", "北斗"};
  static constexpr const char* kLetters[]{"G", "R", "E", "C"};
  TSkyView view;
  view.Values = {"12.0 公尺", "3.5 公里/時",      "359.8°", "3D", "P 0.92  H 0.50  V 0.78",
                 "31 秒",     "41 顆，使用 30 顆"};
  for (int satellite = 0; satellite < 41; ++satellite) {
    const int system = satellite % 4;
    const std::string number = std::to_string(10 + satellite);
    const int snr = 20 + (satellite * 7 + tick) % 30;
    for (int signal = 0; signal < (satellite % 4 == 0 ? 2 : 1); ++signal) {
      view.Rows.push_back(TSkyRow{{kSystems[system], number, signal == 0 ? "L1 C/A" : "L5-I",
                                   std::to_string(satellite * 2), std::to_string(satellite * 9),
                                   std::to_string(snr), satellite % 3 != 0 ? "✓" : ""}});
    }
    TSkyMark mark;
    mark.Label = kLetters[system] + number;
    const double angle = satellite * 0.153 + (moved ? tick * 0.01 : 0);
    const double radius = (satellite % 9) / 9.0;
    mark.X = radius * std::sin(angle);
    mark.Y = -radius * std::cos(angle);
    mark.Bar = snr / kBarFullScale;
    mark.State = satellite % 3 != 0   ? TSkyState::Used
                 : satellite % 2 == 0 ? TSkyState::Tracked
                                      : TSkyState::NotTracked;
    view.Marks.push_back(mark);
  }
  return view;
}

struct TFigures {
  double Median;
  double Slowest;
};

TFigures Of(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], times.back()};
}

}  // namespace

int main(int argc, char** argv) {
  const UINT dpi = argc > 1 ? static_cast<UINT>(std::atoi(argv[1])) : 96;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 200;
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  const HWND parent = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, Scaled(1188, dpi),
                                        Scaled(605, dpi), nullptr, nullptr, instance, nullptr);
  TWin32SkyPanel panel(parent, instance);
  panel.Place(dpi);
  panel.Show(Sky(0));

  const HDC screen = ::GetDC(nullptr);
  const HDC dc = ::CreateCompatibleDC(screen);
  const HBITMAP bitmap = ::CreateCompatibleBitmap(screen, Scaled(516, dpi), Scaled(288, dpi));
  ::ReleaseDC(nullptr, screen);
  const HGDIOBJ old = ::SelectObject(dc, bitmap);

  const auto run = [&](bool moved) {
    std::vector<double> drawn;
    std::vector<double> shown;
    for (int round = 1; round <= rounds; ++round) {
      const double start = Now();
      ::SendMessageW(panel.Plot, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
      ::SendMessageW(panel.Bars, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
      drawn.push_back(Now() - start);
      const TSkyView next = Sky(round, moved);
      const double before = Now();
      panel.Show(next);
      shown.push_back(Now() - before);
    }
    return std::pair(Of(drawn), Of(shown));
  };
  const auto [draw, show] = run(false);
  const auto [drawMoved, showMoved] = run(true);
  ::SelectObject(dc, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  ::DestroyWindow(parent);

  std::printf("sky panel at %u dpi, %d rounds, 41 satellites on 52 signals\n", dpi, rounds);
  std::printf("plot and bars painted: median %.0f us, slowest %.0f us\n", draw.Median,
              draw.Slowest);
  std::printf("a new view shown (every SNR changed): median %.0f us, slowest %.0f us\n",
              show.Median, show.Slowest);
  std::printf("plot and bars painted, every satellite moved: median %.0f us, slowest %.0f us\n",
              drawMoved.Median, drawMoved.Slowest);
  std::printf("a new view shown (every satellite moved): median %.0f us, slowest %.0f us\n",
              showMoved.Median, showMoved.Slowest);
  return 0;
}
