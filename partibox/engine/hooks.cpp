// The hooks through which the engine shows what it does: the program's failure
// panel and the redraw of a moved atom (the engine itself never draws or asks).
#include "partibox/engine/engine.h"

namespace partibox {

namespace {

FailureHandler failureHandler = nullptr;

}  // namespace

MoveHandler installedMoveHandler = nullptr;

void SetFailureHandler(FailureHandler handler) { failureHandler = handler; }

void ReportFailure(bool tooLongStep) {
  if (failureHandler != nullptr) failureHandler(tooLongStep);
}

void SetMoveHandler(MoveHandler handler) { installedMoveHandler = handler; }

}  // namespace partibox
