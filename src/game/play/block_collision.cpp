// Resolving the player and the characters against the blocks of the play
// grid: probes along an edge pick the strongest cell, solid blocks push the
// object out to the cell boundary, deadly ones kill the player, floors are
// recorded and falls counted; a locked or scrolling camera keeps objects in
// view.
#include <cstdlib>

#include "game/game_globals.hpp"
#include "game/play/play_scene.hpp"
#include "stage/stage_globals.hpp"

namespace {

// The collide and recheck functions below answer either this or 0; 0 covers both no contact and a
// push that was resolved.
constexpr int kDies = 2;
constexpr int kNoStrength = -1;  // below every block type

// BlockMode counts only while Flying is set, so a walker is stopped by blocks whatever its mode
// says.
bool PassesBlocks(const Actor& o) { return o.Flying && o.BlockMode == kBlockPass; }
bool DiesAtBlocks(const Actor& o) { return o.Flying && o.BlockMode == kBlockDie; }
bool IsPlayer(const Actor& o) { return o.Kind != kKindCharacter; }

// The faction takes part in the answer, so a probe is made on behalf of one object and its result
// should not be reused for another faction.
int Strength(long long index, int faction) {
  return FieldCellSolidity(FieldCellAt(PlayField, index), faction);
}

// The strongest of a row of samples: a stronger cell wins, an equal one only
// when strictly nearer the middle.
struct SpanBest {
  int strength = kNoStrength;
  long long index = 0;
  int distance = 0;

  // On a full tie, the same strength at the same distance, the sample offered first stays.
  void Offer(int s, long long idx, int dist) {
    if (s > strength || (s == strength && dist < distance)) {
      strength = s;
      index = idx;
      distance = dist;
    }
  }
};

}  // namespace

// Cells are stored row by row and the column count is a power of two, so the row is shifted
// instead of multiplied: with GridShift 8, column 5 of row 2 is 5 + 512 = 517. The row is widened
// before the shift.
long long PlayScene::CellIndex(int column, int row) const {
  return column + (static_cast<long long>(row) << AxisX.GridShift);
}

// Samples lie one base size less a pixel apart, starting at the first corner: with BaseHeight 32
// and Enlarge() 2 they are at y0, y0 + 31 and y0 + 62. A step of at most 32 cannot jump over a
// cell. The far corner only tells which way the edge runs and, on a horizontal edge, where its
// middle is.
long long PlayScene::ProbeEdge(const Actor& object, int x0, int y0, int x1, int y1) const {
  const int n = object.Enlarge() + 1;
  if (n <= 0) return 0;
  if (x0 == x1) {
    const int column = x0 >> 5;
    const int step = object.BaseHeight - 1;
    int best = kNoStrength;
    long long bestIndex = 0;
    for (int k = 0; k < n; ++k) {
      const long long idx = CellIndex(column, (y0 + k * step) >> 5);
      const int s = Strength(idx, object.Faction);
      // A strict comparison: among equally strong cells of a vertical edge the first one sampled
      // is kept, without the preference for the middle used below.
      if (s > best) {
        best = s;
        bestIndex = idx;
      }
    }
    return bestIndex;
  }
  // A slanted edge is not sampled and gives cell 0, as does a sample count below one; callers then
  // judge cell 0 like any other.
  if (y0 != y1) return 0;
  const int row = y0 >> 5;
  const int middle = (x0 + x1) >> 1;
  const int step = object.BaseWidth - 1;
  SpanBest best;
  for (int k = 0; k < n; ++k) {
    const int x = x0 + k * step;
    const long long idx = CellIndex(x >> 5, row);
    best.Offer(Strength(idx, object.Faction), idx, std::abs(x - middle));
  }
  return best.index;
}

// For an enlarge value of 1 or more the sample count is made odd, so that one sample falls near
// the middle: 1 and 2 both give three samples, 3 gives five.
long long PlayScene::ProbeFloorSpan(const Actor& object) const {
  const int k = object.Enlarge();
  int count = (k % 2 != 0) ? k + 2 : k + 1;
  // An enlarge byte below 1 (only a stage file brings one) still samples both
  // ends instead of dividing by zero.
  if (count < 2) count = 2;
  const int step = object.Width / (count - 1);
  const int row = TruncInt(object.Bottom) >> 5;
  const int left = TruncInt(object.X);
  const int right = TruncInt(object.Right);
  const int middle = (left + right) >> 1;
  SpanBest best;
  for (int i = 0; i < count; ++i) {
    // The last sample is taken at the right edge itself, because the division may round the step
    // down. With Width 65 and three samples the step is 32, and left + 64 would stop short.
    const int x = i == count - 1 ? right : left + i * step;
    const long long idx = CellIndex(x >> 5, row);
    best.Offer(Strength(idx, object.Faction), idx, std::abs(x - middle));
  }
  return best.index;
}

// Judges an area by its four corner cells alone; cells between them are not read. Of equally
// strong corners the first in the order below is returned.
long long PlayScene::ProbeCorners(int column0, int row0, int column1, int row1,
                                  int faction) const {
  const long long corners[4] = {CellIndex(column0, row0), CellIndex(column1, row0),
                                CellIndex(column0, row1), CellIndex(column1, row1)};
  int best = kNoStrength;
  long long bestIndex = 0;
  for (long long idx : corners) {
    const int s = Strength(idx, faction);
    if (s > best) {
      best = s;
      bestIndex = idx;
    }
  }
  return bestIndex;
}

// The side the object moves toward is resolved first, so the other side is probed after that push.
// At Vx 0 the left side goes first. A flyer that stops at blocks has both sides resolved whatever
// its speed.
int PlayScene::CollideBlocksX(Actor& object) {
  if (PassesBlocks(object)) return 0;
  if (object.Flying && object.BlockMode == kBlockStop) {
    const int right = CollideRightEdge(object);
    const int left = CollideLeftEdge(object);
    return right == kDies || left == kDies ? kDies : 0;
  }
  if (object.Vx > 0) {
    if (CollideRightEdge(object) == kDies) return kDies;
    return CollideLeftEdge(object);
  }
  if (CollideLeftEdge(object) == kDies) return kDies;
  return CollideRightEdge(object);
}

// Probes both sides regardless of speed. The left side is resolved even when the right one has
// already answered kDies.
int PlayScene::RecheckBlocksX(Actor& object) {
  if (PassesBlocks(object)) return 0;
  const int right = CollideRightEdge(object);
  const int left = CollideLeftEdge(object);
  return right == kDies || left == kDies ? kDies : 0;
}

// The order of the tests matters: a player in a deadly block returns before anything is changed,
// then passable cells are left alone, then flyers that die at blocks return, and only what remains
// is pushed.
int PlayScene::CollideLeftEdge(Actor& object) {
  if (PassesBlocks(object)) return 0;
  const int x = TruncInt(object.X);
  const long long idx =
      ProbeEdge(object, x, TruncInt(object.Y), x, TruncInt(object.Bottom));
  const int s = Strength(idx, object.Faction);
  if (s == kBlockDeadly && IsPlayer(object)) return kDies;
  // A character takes a deadly block for a solid one.
  if (s != kBlockSolid && s != kBlockDeadly) return 0;
  if (DiesAtBlocks(object)) return kDies;
  object.ContactLeft = 1;
  // With X at 70.5, x is 70 and 70 % 32 is 6, so 26 is added and X becomes 96.5, just past the
  // block covering pixels 64 to 95.
  object.X += 32 - (x % 32);  // to the next cell boundary; the fraction stays
  object.InertiaVx = 0.0;
  object.AfterMoveX();
  return 0;
}

int PlayScene::CollideRightEdge(Actor& object) {
  if (PassesBlocks(object)) return 0;
  const int right = TruncInt(object.Right);
  const long long idx =
      ProbeEdge(object, right, TruncInt(object.Y), right, TruncInt(object.Bottom));
  const int s = Strength(idx, object.Faction);
  if (s == kBlockDeadly && IsPlayer(object)) return kDies;
  if (s != kBlockSolid && s != kBlockDeadly) return 0;
  if (DiesAtBlocks(object)) return kDies;
  object.ContactRight = 1;
  // With the right edge at 100, 100 % 32 is 4, so X moves back by 5 and the edge lands on 95; the
  // block begins at 96.
  object.X -= (right % 32) + 1;  // the right edge on the last pixel before the block
  object.InertiaVx = 0.0;
  object.AfterMoveX();
  return 0;
}

int PlayScene::CollideBlocksY(Actor& object) {
  if (PassesBlocks(object)) return 0;
  // Cleared first because a deadly ceiling met while rising returns before CollideFloor runs; -1
  // then says that no floor cell was probed. Objects that pass blocks keep their old value.
  object.FloorCell = -1;
  if (object.Flying && object.BlockMode == kBlockStop) {
    const int floor = CollideFloor(object);
    const int ceiling = CollideCeiling(object);
    return floor == kDies || ceiling == kDies ? kDies : 0;
  }
  // The side moved toward comes first here too; at Vy 0 the ceiling is resolved before the floor.
  if (object.Vy > 0) {
    if (CollideFloor(object) == kDies) return kDies;
    return CollideCeiling(object);
  }
  if (CollideCeiling(object) == kDies) return kDies;
  return CollideFloor(object);
}

int PlayScene::CollideCeiling(Actor& object) {
  if (PassesBlocks(object)) return 0;
  const int y = TruncInt(object.Y);
  const long long idx = ProbeEdge(object, TruncInt(object.X), y, TruncInt(object.Right), y);
  const int s = Strength(idx, object.Faction);
  if (s == kBlockDeadly && IsPlayer(object)) return kDies;
  if (s != kBlockSolid && s != kBlockDeadly) return 0;
  if (DiesAtBlocks(object)) return kDies;
  object.SnapToCeiling();
  return 0;
}

int PlayScene::CollideFloor(Actor& object) {
  if (PassesBlocks(object)) return 0;
  const int bottom = TruncInt(object.Bottom);
  const long long idx = ProbeEdge(object, TruncInt(object.X), bottom, TruncInt(object.Right), bottom);
  // Recorded whatever the cell holds, so FloorCell also names a passable cell below an object in
  // the air.
  object.FloorCell = idx;
  const int s = Strength(idx, object.Faction);
  if (s == kBlockSolid || s == kBlockDeadly) {
    if (s == kBlockDeadly && IsPlayer(object)) return kDies;
    if (DiesAtBlocks(object)) return kDies;
    // The block action under the middle of a wide player counts.
    if (s == kBlockSolid && IsPlayer(object)) object.FloorCell = ProbeFloorSpan(object);
    object.SnapToFloor();
    return 0;
  }
  // One call without a floor adds one. With a limit of 3 and a counter starting at 0, the first
  // two such calls change no flag and the third marks the fall.
  ++object.FallCounter;
  if (object.FallCounter >= StageHeader.FallCounterLimit) {
    // Only the player's own flags differ; a character never is one.
    Player* player = IsPlayer(object) ? dynamic_cast<Player*>(&object) : nullptr;
    if (player != nullptr) {
      // While riding, the counter still climbs but the fall flags stay as they are.
      if (!player->Riding) {
        player->JumpReady = 1;
        player->Falling = 1;
      }
    } else {
      object.Falling = 1;
    }
  }
  return 0;
}

// Unlike CollideBlocksY this counts no fall and leaves FloorCell alone when nothing solid or
// deadly is below, so an earlier record survives.
int PlayScene::RecheckBlocksY(Actor& object) {
  if (PassesBlocks(object)) return 0;
  const int bottom = TruncInt(object.Bottom);
  const long long floor =
      ProbeEdge(object, TruncInt(object.X), bottom, TruncInt(object.Right), bottom);
  const int sf = Strength(floor, object.Faction);
  if (sf == kBlockSolid || sf == kBlockDeadly) {
    if (sf == kBlockSolid && DiesAtBlocks(object)) return kDies;
    // Recorded before the snap, while Bottom is still the value the edge probe used, and before
    // the deadly test, so a deadly floor is recorded even when the answer is kDies.
    object.FloorCell = IsPlayer(object) ? ProbeFloorSpan(object) : floor;
    if (sf == kBlockDeadly && (IsPlayer(object) || DiesAtBlocks(object))) return kDies;
    object.SnapToFloor();
  }
  const int y = TruncInt(object.Y);
  const long long ceiling = ProbeEdge(object, TruncInt(object.X), y, TruncInt(object.Right), y);
  const int sc = Strength(ceiling, object.Faction);
  if (sc == kBlockSolid || sc == kBlockDeadly) {
    if (sc == kBlockDeadly && IsPlayer(object)) return kDies;
    if (DiesAtBlocks(object)) return kDies;
    object.SnapToCeiling();
  }
  return 0;
}

void PlayScene::KeepInScreenX(Actor& object) {
  // A camera that follows the player does not confine walkers; flyers are confined under every
  // camera.
  if (AxisX.Speed == 0 && AxisX.Locked == 0 && !object.Flying) return;
  object.UpdateScreenBox();
  const DrawBox& box = object.Anim.Box;
  const int left = box.Left + box.InsetX;
  // The insets narrow the drawn box, so the picture may overhang the view by that much before the
  // object is held.
  const int right = box.Right - box.InsetX;
  if (left < 0) {
    object.ContactLeft = 1;
    object.X = AxisX.Position;
    object.AfterMoveX();
  } else if (right + 1 >= kViewWidth) {
    object.ContactRight = 1;
    // With the camera at 1000 and Width 32, X becomes 1607, and X + Width is 1639, the last pixel
    // column of the view.
    object.X = AxisX.Position + kViewWidth - object.Width - 1.0;
    object.AfterMoveX();
  }
}

int PlayScene::KeepInScreenY(Actor& object) {
  if (AxisY.Speed == 0 && AxisY.Locked == 0 && !object.Flying) return 0;
  object.UpdateScreenBox();
  const DrawBox& box = object.Anim.Box;
  const int top = box.Top + box.InsetY;
  const int bottom = box.Bottom - box.InsetY;
  if (top < 0) {
    object.ContactUp = 1;
    object.Y = AxisY.Position;
    object.AfterMoveY();
    return 0;
  }
  if (bottom + 1 >= kViewHeight) {
    object.ContactDown = 1;
    object.Y = AxisY.Position + kViewHeight - object.Height - 1.0;
    object.AfterMoveY();
    // A walker caught below the view dies.
    return object.Flying ? 0 : kDies;
  }
  return 0;
}

// Asks without moving or marking the object. Any cell that is not passable blocks, not just solid
// or deadly ones, and characters are tried only when the cells are free. It reads object.Cells,
// which must match the position asked about.
bool PlayScene::IsBlockedAt(const Actor& object) {
  if (PassesBlocks(object)) return false;
  const CellSpan& c = object.Cells;
  const long long idx = ProbeCorners(c.Left, c.Top, c.Right, c.Bottom, object.Faction);
  if (Strength(idx, object.Faction) != kBlockPassable) return true;
  return TouchesSolidCharacter(object, CharacterList);
}
