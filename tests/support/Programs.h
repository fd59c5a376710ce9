#pragma once

#include <QString>

// The programs of this build that tests and benchmarks start.
QString SatwatcherProgram();  // the program itself
QString SimulatorProgram();   // satwatcher-sim
QString DecodeToolProgram();  // satwatcher-decode
