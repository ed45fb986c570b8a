// The simulation of ensembox: the three trial moves, which of them one draw
// runs, the running averages and the hooks through which a move shows what
// it changed. It never draws: the screens give the hooks.
#pragma once

#include "ensembox/engine/state.h"

namespace ensembox {

// ---- what the moves show --------------------------------------------------------
// Called while an accepted move changes the state, before the box's new
// half-side is stored. The screens decide whether their view shows disks.
struct MoveHooks {
  // A disk of box went from from, in a box of half-side fromHalf, to to, in
  // one of toHalf (a displacement: the same box; an area move: the scaled one).
  void (*diskMoved)(int box, double fromHalf, const float* from, double toHalf, const float* to);
  void (*diskRemoved)(int box, double halfSide, const float* at);  // a transfer took it out
  void (*diskAdded)(int box, double halfSide, const float* at);    // a transfer put it in
  // An area move is about to move the disks of box one by one (true: each is
  // wanted through diskMoved), and has moved them; scale is new edge / old
  // edge (1 for a box without extent).
  bool (*boxScaling)(int box, double oldHalf, double newHalf, double scale);
  void (*boxScaled)(int box, double oldHalf, double newHalf, double scale);
};
// The hooks the moves call from now on (the caller keeps them); nullptr: none.
void SetMoveHooks(const MoveHooks* hooks);
inline const MoveHooks* moveHooksInUse = nullptr;  // what SetMoveHooks set

// ---- trial moves: each true when accepted ------------------------------------------
bool DisplacementMove();
bool VolumeMove();
bool TransferMove();
// Folds a coordinate into [-halfSide, +halfSide] by whole box edges.
double FoldIntoBox(double t, double halfSide);
struct MoveSelection {
  bool volume, displacement, transfer, sample;
};
// Which moves one draw u runs in the current ensemble.
inline MoveSelection SelectMoves(double u) {
  const bool oneBox = ensemble.boxCount == 1;
  MoveSelection s;
  s.volume = u < 0.05 && !(oneBox && ensemble.betaPressure == 0.0f);
  s.displacement = u >= 0.01 && u < 0.2;
  s.transfer = u >= 0.2 && u < 0.95 && !(oneBox && ensemble.betaMu == 0.0f);
  s.sample = u >= 0.95;
  return s;
}

// ---- the run and its averages --------------------------------------------------------
// Box 2 := box 1, averages reset, energies counted afresh.
void RestartEnsemble();
void ResetAverages();
// One sample of every box: its value (the density of each Gibbs box, else the
// area at constant pressure or the count at constant mu), the running
// averages and the largest deviation of a value from its average.
void AddSample();

}  // namespace ensembox
