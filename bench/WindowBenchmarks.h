#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>

// The main of a benchmark program that drives real windows: it needs an X
// display, which tests/support/desktop-session gives it.
inline int runWindowBenchmarks(int argc, char** argv) {
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "%s needs a display: run it inside tests/support/desktop-session\n", argv[0]);
    return 2;
  }
  QApplication application(argc, argv);
  QApplication::setStyle(QStringLiteral("Fusion"));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
