/*
 * Gives the paths of the build's programs, fixed at compile time.
 */
#include "Programs.h"

QString SatwatcherProgram() { return QStringLiteral(SATWATCHER_PATH); }
QString SimulatorProgram() { return QStringLiteral(SATWATCHER_SIM_PATH); }
QString DecodeToolProgram() { return QStringLiteral(SATWATCHER_DECODE_PATH); }
