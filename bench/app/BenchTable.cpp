// bench-table: the one table tools/bench prints, from the JSON files the
// benchmark programs write (--benchmark_out=FILE --benchmark_out_format=json).
//
//   bench-table decoding.json tick.json process.json
//
// A figure whose benchmark did not run is shown as "-". Rows are found by the
// benchmark's name and the aggregate taken over its repetitions, so neither
// a repetition count nor the kind of time it measures is part of the name.

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>

namespace {

// A benchmark's run: its name as the program declares it ("BM_Tick/
// usual_poll"), and the aggregate ("median") or nothing for a plain run.
struct TRunKey {
  // Holds the name as BenchmarkName leaves it, so a key written by hand in main must match that
  // spelling exactly, the argument after the slash included. A key that matches no run shows as
  // "-" and raises no error.
  QString Name;
  QString Aggregate;
  friend bool operator==(const TRunKey&, const TRunKey&) = default;
};

// QHash finds this by argument-dependent lookup, so it has to stay in the same namespace as
// TRunKey. It mixes in both members that operator== compares; a member added to the key belongs in
// both places, since equal keys must hash alike.
size_t qHash(const TRunKey& key, size_t salt = 0) {
  return qHashMulti(salt, key.Name, key.Aggregate);
}

// The runs of all the files in one map, each kept as its whole JSON object. main fills it before
// the first lookup, and Field and TimeMs read from it. A later run with the same name and
// aggregate replaces the earlier one, whichever file it came from.
QHash<TRunKey, QJsonObject> gRuns;
QJsonObject gContext;

// The benchmark's name in a run_name: without the parts Google Benchmark
// adds for its options ("iterations:1", "repeats:11", "manual_time").
QString BenchmarkName(const QString& runName) {
  // For example "BM_Tick/usual_poll/iterations:1/manual_time" splits into four parts, loses the
  // last two and comes back as "BM_Tick/usual_poll". A part with a colon anywhere in it is
  // dropped, so a benchmark's own argument must not contain one if it is to stay in the key.
  QStringList parts = runName.split(QLatin1Char('/'));
  parts.removeIf([](const QString& part) {
    return part.contains(QLatin1Char(':')) || part == QLatin1String("manual_time") ||
           part == QLatin1String("process_time") || part == QLatin1String("real_time");
  });
  return parts.join(QLatin1Char('/'));
}

std::optional<double> Field(const TRunKey& run, const QString& field) {
  const auto found = gRuns.constFind(run);
  if (found == gRuns.constEnd() || !found->contains(field) ||
      found->value("error_occurred").toBool()) {
    return std::nullopt;
  }
  return found->value(field).toDouble();
}

// A benchmark's time in milliseconds ("real_time" or "cpu_time").
std::optional<double> TimeMs(const TRunKey& run, const QString& field) {
  const std::optional<double> value = Field(run, field);
  if (!value) return std::nullopt;
  const QString unit = gRuns.value(run).value("time_unit").toString();
  // How many of the unit make a millisecond, so the value is divided by it: 2500000 ns / 1e6 = 2.5
  // ms, and 0.5 s / 1e-3 = 500 ms. A unit other than "ns", "us" and "s" is taken as milliseconds,
  // and so is a missing one.
  const double perMs = unit == "ns" ? 1e6 : unit == "us" ? 1e3 : unit == "s" ? 1e-3 : 1.0;
  return *value / perMs;
}

// Carries a missing value through a conversion unchanged, so that it reaches Number as missing and
// prints as "-" instead of as a scaled zero.
std::optional<double> Scaled(std::optional<double> value, double factor) {
  if (!value) return std::nullopt;
  return *value * factor;
}

// /proc counts in KiB; the targets are in MB of 10^6 bytes.
std::optional<double> KiBToMB(std::optional<double> kib) { return Scaled(kib, 1024.0 / 1e6); }

// The result is not empty even without a value, and Print relies on this to tell a figure that did
// not run from a heading. An empty unit still leaves the blank after the digits.
QString Number(std::optional<double> value, int decimals, const char* unit) {
  if (!value) return QStringLiteral("-");
  return QString::number(*value, 'f', decimals) + QLatin1Char(' ') + QLatin1String(unit);
}

// One printed line. A row whose Value and Target are both empty is printed as a heading, with
// Figure as its text.
struct TRow {
  QString Figure;
  QString Value;
  QString Target;
  // Empty when the figure has no target or did not run.
  QString Verdict;
};

// Without a value the verdict stays empty, so a benchmark that was not run does not count as a
// missed target.
QString Verdict(std::optional<double> value, const std::function<bool(double)>& met) {
  if (!value) return {};
  return met(*value) ? QStringLiteral("met") : QStringLiteral("MISSED");
}

// Goes over the rows twice, first for the column widths and then to print, so it needs the
// complete list. The starting widths 6, 5 and 6 are the lengths of the titles "Figure", "Value"
// and "Target". Headings count towards the first width too, so a long heading pushes the other
// columns to the right.
void Print(const QList<TRow>& rows) {
  qsizetype widths[3] = {6, 5, 6};
  for (const TRow& r : rows) {
    widths[0] = std::max(widths[0], r.Figure.size());
    widths[1] = std::max(widths[1], r.Value.size());
    widths[2] = std::max(widths[2], r.Target.size());
  }
  const auto line = [&](const QString& a, const QString& b, const QString& c, const QString& d) {
    const QString text = a.leftJustified(widths[0]) + QStringLiteral("  ") +
                         b.rightJustified(widths[1]) + QStringLiteral("  ") +
                         c.leftJustified(widths[2]) + QStringLiteral("  ") + d;
    // The padding leaves blanks at the end of a row that has no verdict, and they are cut off
    // here. The test for end > 0 comes first, so text[end - 1] is not read on an empty line.
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == QLatin1Char(' ')) --end;
    std::printf("%s\n", text.left(end).toUtf8().constData());
  };
  line(QStringLiteral("Figure"), QStringLiteral("Value"), QStringLiteral("Target"),
       QStringLiteral("Verdict"));
  line(QString(widths[0], '-'), QString(widths[1], '-'), QString(widths[2], '-'),
       QStringLiteral("-------"));
  for (const TRow& r : rows) {
    // A heading skips the padding and the empty columns. A figure that did not run has "-" as its
    // value and so takes the other branch.
    if (r.Value.isEmpty() && r.Target.isEmpty()) {
      std::printf("%s\n", r.Figure.toUtf8().constData());  // a heading
    } else {
      line(r.Figure, r.Value, r.Target, r.Verdict);
    }
  }
}

// A target a figure is held to: its text, and the bound it must not pass
// (none: the text only says what to expect).
struct TTarget {
  // Just a pointer: the text must live until Held has copied it into a row, which the string
  // literals passed here do. Held reads it as Latin-1, so other characters would come out wrong.
  const char* Text = "";
  std::optional<double> AtMost;
};

// What to expect, with no verdict.
TTarget Expect(const char* text) { return {text, std::nullopt}; }

// A bound the figure must not pass.
TTarget AtMost(const char* text, double bound) { return {text, bound}; }

// Makes a row whose bound, if it has one, is inclusive: 1.0 against a bound of 1 is met. The
// unrounded value is compared, so 1.004 ms shown with two decimals reads "1.00 ms" and is still
// MISSED. With the default target both the target text and the verdict are empty. Rows with a
// strict "<" limit are built directly in main instead.
TRow Held(const QString& figure, std::optional<double> value, int decimals, const char* unit,
          const TTarget& target = {}) {
  return {figure, Number(value, decimals, unit), QLatin1String(target.Text),
          target.AtMost ? Verdict(value, [bound = *target.AtMost](double v) { return v <= bound; })
                        : QString()};
}

// What one run of the real program says of its polling: CPU per tick and
// with polling off, wake-ups a second in both, of all its threads and of the
// serial control's own (when it has one), each against its target.
struct TPollingTargets {
  TTarget CpuPerTick;
  TTarget IdleCpu;
  TTarget PollingWakeUps;
  TTarget IdleWakeUps;
  TTarget LineIdleWakeUps;
  // Chooses whether the two rows about the line's thread are printed. The process benchmark writes
  // those counters for the default reading as well, so their presence in the JSON cannot decide
  // it.
  bool LineThread = false;
};

QList<TRow> PollingRows(const TRunKey& run, const TPollingTargets& targets) {
  // Used in the text of a row only; a run that is missing makes it read "0 s" beside a value of
  // "-".
  const int idleSeconds = static_cast<int>(Field(run, "idle_s").value_or(0));
  QList<TRow> rows;
  // A run measured with polling off records ticks as 0, and its polling rows are left out. For a
  // run that is missing altogether the fallback of 1 keeps them, so the table still shows what was
  // not measured as "-".
  if (Field(run, "ticks").value_or(1) > 0) {
    rows << Held("  CPU per tick while polling (one a second)", Field(run, "cpu_per_tick_ms"), 2,
                 "ms", targets.CpuPerTick);
  }
  rows << Held(QStringLiteral("  CPU while idle (polling off), %1 s").arg(idleSeconds),
               Field(run, "idle_cpu_ms"), 1, "ms", targets.IdleCpu);
  // The same test a second time, because the idle CPU row stands between the two polling figures
  // in the table.
  if (Field(run, "ticks").value_or(1) > 0) {
    rows << Held("  wake-ups a second while polling (context switches)",
                 Field(run, "wakeups_polling_per_s"), 1, "/s", targets.PollingWakeUps);
    if (targets.LineThread) {
      rows << Held("    of them the line's thread", Field(run, "line_wakeups_polling_per_s"), 1,
                   "/s");
    }
  }
  rows << Held("  wake-ups a second while idle (polling off)", Field(run, "wakeups_idle_per_s"), 1,
               "/s", targets.IdleWakeUps);
  if (targets.LineThread) {
    rows << Held("    of them the line's thread", Field(run, "line_wakeups_idle_per_s"), 1, "/s",
                 targets.LineIdleWakeUps);
  }
  return rows;
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication application(argc, argv);
  const QStringList files = application.arguments().mid(1);
  if (files.isEmpty()) {
    std::fprintf(stderr, "usage: bench-table BENCHMARK.json...\n");
    return 2;
  }
  for (const QString& path : files) {
    QFile file(path);
    // One unreadable file ends the program before anything is printed, so a partial table is not
    // taken for a full one. A file that opens but does not hold a JSON object adds no runs, and
    // its figures show as "-".
    if (!file.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "bench-table: cannot read %s\n", qPrintable(path));
      return 1;
    }
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    // The first file with a context supplies it and later ones are passed over, so the load
    // average under the table belongs to the first program run only if its file is named first.
    if (gContext.isEmpty()) gContext = root.value("context").toObject();
    for (const QJsonValue& value : root.value("benchmarks").toArray()) {
      const QJsonObject run = value.toObject();
      // A plain run has no aggregate_name, which toString() turns into an empty string; that
      // matches the {} in the keys below. If a benchmark leaves several plain runs under one name,
      // the last one read is kept.
      gRuns.insert(
          {BenchmarkName(run.value("run_name").toString()), run.value("aggregate_name").toString()},
          run);
    }
  }

  // BM_StartUp reports its aggregates only, so a key with an empty aggregate would find nothing
  // here. The keys with {} are for benchmarks that run once.
  const TRunKey startUp{"BM_StartUp", "median"};
  const TRunKey process{"BM_ResidentMemoryAndCpu", {}};
  const TRunKey lineRate{"BM_DefaultAtLineRate", {}};
  const TRunKey silentLine{"BM_AnyReceiverSilentLine", {}};
  const auto anyReceiver = [](int baud) {
    return TRunKey{QStringLiteral("BM_AnyReceiverMemoryAndCpu/%1").arg(baud), {}};
  };
  const auto gpsdWithXgps = [](int baud) {
    return TRunKey{QStringLiteral("BM_GpsdWithXgps/%1").arg(baud), {}};
  };
  // Its median or worst ("max") round.
  const auto firstReading = [](int baud, const char* aggregate) {
    // "median" is one of Google Benchmark's own aggregates, while "max" exists because the process
    // benchmark registers it with ComputeStatistics under that name; the two spellings must stay
    // the same.
    return TRunKey{QStringLiteral("BM_FirstReading/%1").arg(baud), QLatin1String(aggregate)};
  };
  const TRunKey soak{"BM_Soak", {}};
  const TRunKey formResident{"BM_BareFormResident", {}};
  const TRunKey bareResident{"BM_BareWindowResident", {}};
  const auto tick = [](const char* kind) {
    return TRunKey{QStringLiteral("BM_Tick/%1").arg(QLatin1String(kind)), {}};
  };
  const int startUpRuns = static_cast<int>(Field(startUp, "repetitions").value_or(0));
  const int ticks = static_cast<int>(Field(process, "ticks").value_or(0));
  const int soakTicks = static_cast<int>(Field(soak, "ticks").value_or(0));
  const int lineRateTicks = static_cast<int>(Field(lineRate, "ticks").value_or(0));
  // The count is read at 4800 baud and stands for the other speeds in the heading, which holds
  // because all of them are registered with the same number of repetitions.
  const int rounds =
      static_cast<int>(Field(firstReading(4800, "median"), "repetitions").value_or(0));

  // With manual timing, real_time is what the benchmark passed to SetIterationTime, here the time
  // from process start to window drawn, and not the length of the whole iteration.
  const std::optional<double> shown = TimeMs(startUp, "real_time");
  const std::optional<double> rssStart = KiBToMB(Field(process, "rss_start_kib"));
  const std::optional<double> rssTicks = KiBToMB(Field(process, "rss_ticks_kib"));
  // Left in KiB, unlike the resident sizes above, because its target is given in KiB.
  const std::optional<double> soakGrowth = Field(soak, "rss_growth_kib");
  // Strict, where atMost includes the limit: exactly 40 MB fails under(40), while a ratio of
  // exactly 1.05 passes atMost(1.05). The returned function keeps its own copy of the limit, so it
  // can be used after this call has ended.
  const auto under = [](double limit) { return [limit](double v) { return v < limit; }; };
  const auto atMost = [](double limit) { return [limit](double v) { return v <= limit; }; };
  const auto ratio = [](std::optional<double> a, std::optional<double> b) -> std::optional<double> {
    // A missing side, or a divisor of zero or less, gives no ratio, so the table shows "-" instead
    // of infinity.
    if (!a || !b || *b <= 0) return std::nullopt;
    return *a / *b;
  };
  // The yardsticks' start-up is taken in the same rounds as the program's,
  // and the ratios within each round; each figure is its median.
  const std::optional<double> formShown = Field(startUp, "bare_form_ms");
  const std::optional<double> formRss = KiBToMB(Field(formResident, "rss_kib"));
  // A median of ratios, which can differ from the ratio of the medians. With the program at 100,
  // 200 and 150 ms and the form at 100, 100 and 200 ms, the rounds give 1, 2 and 0.75, whose
  // median is 1, while the medians 150 and 100 would give 1.5.
  const std::optional<double> shownOverForm = Field(startUp, "over_bare_form");
  // Memory is taken in one run of each program, so this is a plain quotient and not a median over
  // rounds.
  const std::optional<double> rssOverForm = ratio(rssStart, formRss);
  const std::optional<double> bareShown = Field(startUp, "bare_window_ms");
  const std::optional<double> bareRss = KiBToMB(Field(bareResident, "rss_kib"));
  const std::optional<double> shownRatio = Field(startUp, "over_bare_window");
  const std::optional<double> rssRatio = ratio(rssStart, bareRss);
  // A step's mean milliseconds in the program's runs and in the bare form's.
  const auto step = [&](const char* name) {
    // step("loading") reads "loading_ms" for the program and "bare_form_loading_ms" for the bare
    // form. BM_StartUp builds these names from the steps the programs print, so a step renamed
    // there turns into "-" here without an error.
    const QString field = QLatin1String(name) + QStringLiteral("_ms");
    const auto ms = [](std::optional<double> v) {
      return v ? QString::number(*v, 'f', 1) : QStringLiteral("-");
    };
    return ms(Field(startUp, field)) + QStringLiteral(" / ") +
           ms(Field(startUp, QStringLiteral("bare_form_") + field)) + QStringLiteral(" ms");
  };

  // The list is built in printing order, each heading ahead of its figures. Text and limit are
  // written separately in the rows made without Held, so a changed target has to be changed in
  // both.
  QList<TRow> rows;
  rows << TRow{QStringLiteral(
                   "Start-up (the program's entry and its yardsticks in turn, median of %1 "
                   "rounds)")
                   .arg(startUpRuns),
               {},
               {},
               {}}
       << TRow{"  process start to window drawn", Number(shown, 1, "ms"), "<= 150 ms",
               Verdict(shown, [](double v) { return v <= 150; })}
       << TRow{"  process start to window mapped",
               Number(Field(startUp, "mapped_ms"), 1, "ms"),
               {},
               {}}
       << TRow{"  its steps, clocked inside the same runs (program / bare form):", {}, {}, {}}
       << TRow{"    loading libraries (process start to main)", step("loading"), {}, {}}
       << TRow{"    application object (platform plugin, X)", step("application"), {}, {}}
       << TRow{"    window icon", step("icon"), {}, {}}
       << TRow{"    window made (form, fonts; the program: port set-up)", step("window"), {}, {}}
       << TRow{"    until shown", step("show"), {}, {}}
       << TRow{"    shown to first paint flushed", step("paint"), {}, {}}
       << TRow{"  the bare form (the form, fonts and icon, no logic), start to drawn",
               Number(formShown, 1, "ms"),
               {},
               {}}
       << TRow{"  the program over the bare form, round by round", Number(shownOverForm, 2, "x"),
               "<= 1.05 x", Verdict(shownOverForm, atMost(1.05))}
       << TRow{"  a bare Qt window with one Chinese label, start to drawn",
               Number(bareShown, 1, "ms"),
               {},
               {}}
       << TRow{"  the program over the bare window, round by round", Number(shownRatio, 2, "x"),
               "<= 1.3 x", Verdict(shownRatio, atMost(1.3))}
       << TRow{QStringLiteral(
                   "Memory and CPU (real binary, simulator's pair sent at once, %1 ticks)")
                   .arg(ticks),
               {},
               {},
               {}}
       << TRow{"  resident after start", Number(rssStart, 1, "MB"), "< 40 MB",
               Verdict(rssStart, under(40))}
       << TRow{"    of it mapped files (libraries, fonts)",
               Number(KiBToMB(Field(process, "rss_start_file_kib")), 1, "MB"),
               {},
               {}}
       << TRow{"    of it allocated (heap, stacks)",
               Number(KiBToMB(Field(process, "rss_start_anon_kib")), 1, "MB"),
               {},
               {}}
       << TRow{"  the bare form, resident", Number(formRss, 1, "MB"), {}, {}}
       << TRow{"    of it mapped files",
               Number(KiBToMB(Field(formResident, "rss_file_kib")), 1, "MB"),
               {},
               {}}
       << TRow{"  the program over the bare form", Number(rssOverForm, 2, "x"), "<= 1.05 x",
               Verdict(rssOverForm, atMost(1.05))}
       << TRow{"  a bare Qt window with one Chinese label, resident",
               Number(bareRss, 1, "MB"),
               {},
               {}}
       << TRow{"    of it mapped files",
               Number(KiBToMB(Field(bareResident, "rss_file_kib")), 1, "MB"),
               {},
               {}}
       << TRow{"  the program over the bare window", Number(rssRatio, 2, "x"), "<= 1.2 x",
               Verdict(rssRatio, atMost(1.2))}
       << TRow{QStringLiteral("  resident after %1 ticks").arg(ticks), Number(rssTicks, 1, "MB"),
               "< 40 MB", Verdict(rssTicks, under(40))}
       << PollingRows(process, {.CpuPerTick = AtMost("<= 1 ms", 1),
                                .IdleCpu = Expect("~ 0"),
                                .PollingWakeUps = Expect("floor: 1 (the tick)"),
                                .IdleWakeUps = Expect("~ 0"),
                                .LineIdleWakeUps = {},
                                .LineThread = false})
       << TRow{QStringLiteral("Default reading on a 600-baud line (simulator's --line-rate, %1 "
                              "ticks)")
                   .arg(lineRateTicks),
               {},
               {},
               {}}
       << PollingRows(lineRate, {.CpuPerTick = AtMost("<= 1 ms", 1),
                                 .IdleCpu = Expect("~ 0"),
                                 .PollingWakeUps = AtMost("<= 4 /s", 4),
                                 .IdleWakeUps = Expect("~ 0"),
                                 .LineIdleWakeUps = {},
                                 .LineThread = false});
  // These speeds must be the ones the process benchmark registers for both
  // BM_AnyReceiverMemoryAndCpu and BM_GpsdWithXgps; another speed would give a block of "-".
  for (const int baud : {9600, 115200}) {
    const TRunKey run = anyReceiver(baud);
    // The program polls once a second, so its CPU per tick can be set against the CPU per second
    // of gpsd and xgps together in the last rows of this block.
    const TRunKey yardstick = gpsdWithXgps(baud);
    rows << TRow{QStringLiteral("Any receiver (--any-receiver, simulator at %1 baud, %2 ticks)")
                     .arg(baud)
                     .arg(static_cast<int>(Field(run, "ticks").value_or(0))),
                 {},
                 {},
                 {}}
         << TRow{"  resident after start", Number(KiBToMB(Field(run, "rss_start_kib")), 1, "MB"),
                 "< 40 MB", Verdict(KiBToMB(Field(run, "rss_start_kib")), under(40))}
         << TRow{"  resident after the ticks",
                 Number(KiBToMB(Field(run, "rss_ticks_kib")), 1, "MB"), "< 40 MB",
                 Verdict(KiBToMB(Field(run, "rss_ticks_kib")), under(40))}
         << PollingRows(run, {.CpuPerTick = AtMost("<= 1.5 ms", 1.5),
                              .IdleCpu = {},
                              .PollingWakeUps = AtMost("<= 8 /s", 8),
                              .IdleWakeUps = Expect("floor: the line's reads"),
                              .LineIdleWakeUps = Expect("floor: the line's reads"),
                              .LineThread = true})
         << TRow{QStringLiteral("  gpsd with xgps on the same simulator, %1 s")
                     .arg(static_cast<int>(Field(yardstick, "seconds").value_or(0))),
                 {},
                 {},
                 {}}
         << Held("    CPU a second, both", Field(yardstick, "cpu_per_s_ms"), 2, "ms")
         << Held("    of it gpsd", Field(yardstick, "gpsd_cpu_per_s_ms"), 2, "ms")
         << Held("    wake-ups a second, both", Field(yardstick, "wakeups_per_s"), 1, "/s")
         << Held("    of them gpsd", Field(yardstick, "gpsd_wakeups_per_s"), 1, "/s")
         << Held("  the program's CPU a tick over theirs a second",
                 ratio(Field(run, "cpu_per_tick_ms"), Field(yardstick, "cpu_per_s_ms")), 2, "x")
         << Held("  the program's wake-ups over theirs, polling",
                 ratio(Field(run, "wakeups_polling_per_s"), Field(yardstick, "wakeups_per_s")), 2,
                 "x");
  }
  // This run records 0 ticks, so PollingRows prints the idle rows only: CPU, wake-ups, and those
  // of the line's thread, the one figure here with a bound.
  rows << TRow{"Any receiver on a silent line, polling off (the speed still searched for)",
               {},
               {},
               {}}
       << PollingRows(silentLine, {.CpuPerTick = {},
                                   .IdleCpu = {},
                                   .PollingWakeUps = {},
                                   .IdleWakeUps = Expect("floor: the line's thread"),
                                   .LineIdleWakeUps = AtMost("<= 4 /s", 4),
                                   .LineThread = true})
       << TRow{QStringLiteral("First position, receiver already sending (any receiver, speed "
                              "found; median and worst of %1 rounds)")
                   .arg(rounds),
               {},
               {},
               {}};
  // The same four speeds as kFirstPositionSpeeds in the process benchmark, from which the names
  // looked up here are made.
  for (const int baud : {4800, 9600, 38400, 115200}) {
    const auto seconds = [&](const char* aggregate, const char* counter) {
      const TRunKey run = firstReading(baud, aggregate);
      // A null counter stands for the benchmark's own time, the program's start to its first
      // reading. Both sources are in milliseconds by now, so 2500 becomes 2.5 s.
      return counter == nullptr ? Scaled(TimeMs(run, "real_time"), 1e-3)
                                : Scaled(Field(run, counter), 1e-3);
    };
    const auto both = [](std::optional<double> median, std::optional<double> worst) {
      // Number leaves a blank after the median because its unit is empty, so the separator starts
      // with the slash: 1.5 and 2.25 give "1.50 / 2.25 s".
      return Number(median, 2, "") + QStringLiteral("/ ") + Number(worst, 2, "s");
    };
    const std::optional<double> ours = seconds("median", nullptr);
    // Google Benchmark aggregates each counter by itself, so the median or worst round of gpsd
    // need not be the same round as the program's. The ratio below is therefore one of medians,
    // not one taken round by round as for the start-up.
    const std::optional<double> gpsd = seconds("median", "gpsd_ms");
    rows << TRow{QStringLiteral("  %1 baud: the program, start to the first reading").arg(baud),
                 both(ours, seconds("max", nullptr)),
                 {},
                 {}}
         << TRow{"    gpsd, start to the first fix (TPV, mode >= 2)",
                 both(gpsd, seconds("max", "gpsd_ms")),
                 {},
                 {}}
         << Held("    the program over gpsd (medians)", ratio(ours, gpsd), 2, "x",
                 AtMost("<= 1 x", 1))
         << TRow{"    the program, \"接收\" to the first reading",
                 both(seconds("median", "from_click_ms"), seconds("max", "from_click_ms")),
                 {},
                 {}};
  }
  // The harness figures come from cpu_time, not real_time. TimeMs gives milliseconds, so the
  // decoding rows multiply by 1e3: 0.0042 ms shows as "4.20 us". A soak tick stands for one second
  // of a 600-baud line, 60 characters, so 36000 ticks are given as 10 h.
  rows << TRow{"Tick in the harness (CPU, read to repaint flushed, back to back)", {}, {}, {}}
       << TRow{"  usual poll (GGA + RMC)", Number(TimeMs(tick("usual_poll"), "cpu_time"), 3, "ms"),
               "< 1 ms", Verdict(TimeMs(tick("usual_poll"), "cpu_time"), under(1))}
       << TRow{"  full 1024-character read",
               Number(TimeMs(tick("full_read_1024"), "cpu_time"), 3, "ms"),
               {},
               {}}
       << TRow{"  empty read", Number(TimeMs(tick("empty_read"), "cpu_time"), 3, "ms"), {}, {}}
       << TRow{"DecodeReceivedText (CPU per call)", {}, {}, {}}
       << TRow{"  usual poll (GGA + RMC)",
               Number(Scaled(TimeMs({"BM_TwoLineExample", {}}, "cpu_time"), 1e3), 2, "us"),
               {},
               {}}
       << TRow{"  1024-byte read",
               Number(Scaled(TimeMs({"BM_FullRead1024", {}}, "cpu_time"), 1e3), 2, "us"),
               {},
               {}}
       << TRow{QStringLiteral("Soak (harness, %1 ticks of 60 characters = %2 h at 600 baud)")
                   .arg(soakTicks)
                   .arg(soakTicks / 3600.0, 0, 'g', 3),
               {},
               {},
               {}}
       << TRow{"  resident after the first minute",
               Number(KiBToMB(Field(soak, "rss_minute_kib")), 2, "MB"),
               {},
               {}}
       << TRow{"  resident at the end",
               Number(KiBToMB(Field(soak, "rss_end_kib")), 2, "MB"),
               {},
               {}}
       << TRow{"  resident growth after the first minute", Number(soakGrowth, 0, "KiB"),
               "< 256 KiB", Verdict(soakGrowth, under(256))}
       << TRow{"  heap in use growth, first minute to the end",
               Number(Scaled(Field(soak, "heap_growth_bytes"), 1.0 / 1024), 1, "KiB"),
               {},
               {}}
       << TRow{"  heap in use growth, second half",
               Number(Scaled(Field(soak, "heap_growth_second_half_bytes"), 1.0 / 1024), 1, "KiB"),
               {},
               {}}
       << TRow{"  error reports shown (dismissed at once)",
               Number(Field(soak, "reports"), 0, ""),
               {},
               {}};
  Print(rows);
  QStringList load;
  for (const QJsonValue& v : gContext.value("load_avg").toArray()) {
    load << QString::number(v.toDouble(), 'f', 2);
  }
  // The joined text is a temporary that lives until the end of this statement, which is long
  // enough for the pointer qPrintable hands to printf.
  std::printf("\nMB = 10^6 bytes. %d CPUs, load average %s when the first program started.\n",
              gContext.value("num_cpus").toInt(), qPrintable(load.join(' ')));
  // A MISSED verdict does not change the exit status; a script that wants to act on one has to
  // read the table.
  return 0;
}
