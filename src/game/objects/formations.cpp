// Shots, characters and items created in formation by the actions, and the
// scene's spawning of summoned characters and items from palette templates.
#include "game/objects/formations.hpp"

#include <cmath>
#include <numbers>

#include "game/game_globals.hpp"
#include "game/objects/move_patterns.hpp"
#include "game/play/play_scene.hpp"
#include "stage/stage_globals.hpp"

// Turns one shot or summon page into placed objects. FireShots, SummonCharacters and SummonItems
// work out the object size and the resolved direction, then call the formation chosen by the page;
// it computes a position and velocity per object and hands them to SpawnObject. That call adds a
// shot to the list or asks the scene for a character or item, according to the page's type.
// Formations read the actors' screen boxes and add the camera to get stage coordinates, so the
// boxes have to be brought up to date first. A null shot list marks a summon.
SpawnWatcher SpawnObjectWatcher = nullptr;

namespace {

constexpr int kLeft = kToLeft;
constexpr int kRight = kToRight;
constexpr int kUp = kToUp;
constexpr int kDown = kToDown;

constexpr int kShotSize = 16;
constexpr int kSummonSize = 32;
// Spawning stops while the measured frame rate is this low.
constexpr int kSlowestFps = 5;
// Rain rows stand this far apart.
constexpr int kRainRowGap = 128;
constexpr int kShotMotionAimAtPlayer = 1;

bool Horizontal(int direction) { return direction == kLeft || direction == kRight; }
bool Vertical(int direction) { return direction == kUp || direction == kDown; }

// Front and back by the owner's facing; the others as they are.
int ResolveDirection(int direction, int facing) {
  if (direction == kToFront) return facing ? kRight : kLeft;
  if (direction == kToBack) return facing ? kLeft : kRight;
  return direction;
}

bool SpawningAllowed() {
  // Only FireShots asks here; the scene's two spawning methods test the frame rate themselves.
  return CurrentPlayScene != nullptr && CurrentPlayScene->MeasuredFps > kSlowestFps;
}

double CameraX() { return CameraAxis(kAxisX).Position; }
double CameraY() { return CameraAxis(kAxisY).Position; }

// The first angle of the rings, by direction; false for one no row names.
bool RingStart(int direction, double& degrees) {
  // Stage y grows downward and the rings take their y part from the cosine of the angle + 90, so
  // 90 degrees points up: cos 180 = -1.
  switch (direction) {
    case kLeft: degrees = 180; return true;
    case kRight: degrees = 0; return true;
    case kUp: degrees = 90; return true;
    case kDown: degrees = 270; return true;
    default: return false;
  }
}

double CosDeg(double degrees) { return std::cos(DegreesToRadians(degrees)); }

// The screen box an actor has now: characters from their position, the
// player by its own rule.
void RefreshScreenBox(Actor& a) {
  if (a.Kind == kKindCharacter) {
    a.UpdateScreenRect();
  } else {
    a.UpdateScreenBox();
  }
}

const CharacterData* TemplateCharacter(int index) {
  // The result points into the palette itself, so callers read it and must not change it.
  if (PaletteCells.empty()) return nullptr;
  return &CellAt(PaletteCells, index).Character;
}

}  // namespace

double DegreesToRadians(double degrees) { return degrees * std::numbers::pi / 180.0; }
double RadiansToDegrees(double radians) { return radians * 180.0 / std::numbers::pi; }

// The formation byte indexes this table, so the order of rows must stay as the stage data expects.
const FormationHandler FormationHandlers[kFormations] = {
    FormationStraightA, FormationStraightB, FormationSpread,
    FormationRain,      FormationBurst,     FormationSurround,
};

// Gives the corner coordinate, along the direction of travel, of an object just outside the
// owner's box, and the sign of that travel. With box.Left 100, camera 50 and width 16, going left
// starts at 133. Other directions leave both outputs as they were, so callers preset them or check
// the direction first.
void SpawnEdge(int& start, int& sign, Actor& owner, const SpawnFrame& f) {
  const DrawBox& box = owner.Anim.Box;
  switch (f.Direction) {
    case kLeft:
      start = TruncInt(box.Left + CameraX() - 1 - f.Width);
      sign = -1;
      break;
    case kRight:
      start = TruncInt(box.Right + CameraX() + 1);
      sign = 1;
      break;
    case kUp:
      start = TruncInt(CameraY()) - f.Height + box.Top - 1;
      sign = -1;
      break;
    case kDown:
      start = TruncInt(CameraY()) + box.Bottom + 1;
      sign = 1;
      break;
    default:
      break;
  }
}

void FormationStraightA(ShotList* list, Actor& owner, const ActionState& s, Actor*,
                        const SpawnFrame& f) {
  const int n = s.Page.Count;
  const int v = s.Page.Speed;
  // The gap between neighbours, in steps of 16 pixels.
  const int g = s.Page.FormationInfo * 16;
  const DrawBox& box = owner.Anim.Box;
  int start = 0;
  int sign = 0;
  if (Horizontal(f.Direction)) {
    // A line across the direction of travel, centred on the owner.
    SpawnEdge(start, sign, owner, f);
    // Half the gaps and half the objects lie above the centre. Three objects 16 high with gaps of
    // 16 span 80 pixels, so the tops stand at -40, -8 and +24 from the centre line.
    const int y0 = TruncInt(CameraY()) + box.Top + (box.SpriteHeight >> 1) - (n - 1) * (g >> 1) -
                   n * (f.Height >> 1);
    for (int i = 0; i < n; ++i) {
      SpawnObject(list, start, y0 + i * (f.Height + g), v * sign, 0, owner, s, f);
    }
  } else if (Vertical(f.Direction)) {
    const int x0 = TruncInt(box.Left + (box.SpriteWidth >> 1) + CameraX() -
                            ((n - 1) * (g >> 1) + n * (f.Width >> 1)));
    SpawnEdge(start, sign, owner, f);
    for (int i = 0; i < n; ++i) {
      SpawnObject(list, x0 + i * (f.Width + g), start, 0, v * sign, owner, s, f);
    }
  }
}

void FormationStraightB(ShotList* list, Actor& owner, const ActionState& s, Actor*,
                        const SpawnFrame& f) {
  const int n = s.Page.Count;
  const int v = s.Page.Speed;
  // This gap is added to the height for each step up the column. With Bottom 199, height 16 and a
  // gap of 16, the first top is at 184 and the next at 152, so the lowest object ends on the
  // owner's bottom line.
  const int g = s.Page.FormationInfo * 16;
  const DrawBox& box = owner.Anim.Box;
  // A column rising from the owner's floor line.
  auto yOf = [&](int i) { return TruncInt(owner.Bottom + 1 - f.Height) - i * (f.Height + g); };
  if (Horizontal(f.Direction)) {
    int start = 0;
    int sign = 0;
    SpawnEdge(start, sign, owner, f);
    for (int i = 0; i < n; ++i) SpawnObject(list, start, yOf(i), v * sign, 0, owner, s, f);
  } else if (Vertical(f.Direction)) {
    // For vertical travel the column stands beside the owner, on the side it faces, and the
    // objects move along the column.
    const int x = owner.Facing ? TruncInt(box.Right + CameraX() + 1)
                               : TruncInt(box.Left + CameraX() - 1 - f.Width);
    const double vy = f.Direction == kUp ? -v : v;
    for (int i = 0; i < n; ++i) SpawnObject(list, x, yOf(i), 0, vy, owner, s, f);
  }
}

void FormationSpread(ShotList* list, Actor& owner, const ActionState& s, Actor*,
                     const SpawnFrame& f) {
  const int dir = f.Direction;
  if (!Horizontal(dir) && !Vertical(dir)) return;
  const int n = s.Page.Count;
  const int v = s.Page.Speed;
  const DrawBox& box = owner.Anim.Box;
  int x = 0;
  int y = 0;
  int sign = 0;
  if (Horizontal(dir)) {
    y = TruncInt(CameraY()) - (f.Height >> 1) + (box.SpriteHeight >> 1) + box.Top;
    SpawnEdge(x, sign, owner, f);
  } else {
    x = TruncInt(box.Left + (box.SpriteWidth >> 1) + CameraX() - (f.Width >> 1));
    SpawnEdge(y, sign, owner, f);
  }
  if (list == nullptr) {
    // Summons stand together at the spot.
    for (int i = 0; i < n; ++i) SpawnObject(list, x, y, 0, 0, owner, s, f);
    return;
  }
  // A probe shot gives the fan's central direction: straight ahead, or at
  // the player when the page aims; then it goes again.
  double pvx = Horizontal(dir) ? v * sign : 0.0;
  double pvy = Horizontal(dir) ? 0.0 : v * sign;
  // SpawnObject may add nothing, as when there is no scene; without this comparison list->back()
  // could be a shot that was there before, or the list could be empty.
  const std::size_t before = list->size();
  // The probe passes through the normal path, so the watcher hears of it and it uses up one shot
  // identity.
  SpawnObject(list, x, y, pvx, pvy, owner, s, f);
  if (list->size() > before) {
    Shot& probe = list->back();
    if (s.Page.ShotMotion == kShotMotionAimAtPlayer) {
      AimAt(probe, ThePlayer, v / StageHeader.SubstepsF, true, true, false);
    }
    pvx = probe.Vx;
    pvy = probe.Vy;
    list->Remove(&probe);  // out of its attack list as well
  }
  double centre = 0;
  // Each case turns the probe's velocity into its deviation from the direction of travel. Going
  // left at speed 8, atan2(0, -8) is 180 degrees, which gives a centre of 0.
  switch (dir) {
    case kLeft: centre = RadiansToDegrees(std::atan2(pvy, pvx)) - 180; break;
    case kRight: centre = RadiansToDegrees(std::atan2(pvy, -pvx)) - 180; break;
    case kUp: centre = RadiansToDegrees(std::atan2(pvx, pvy)) - 180; break;
    default: centre = RadiansToDegrees(std::atan2(pvx, -pvy)) - 180; break;
  }
  const int a = s.Page.FormationInfo;
  // Centres the fan for odd and even counts. With a = 10 and centre 0, three shots go at -10, 0
  // and 10, four at -15, -5, 5 and 15.
  double theta = n % 2 != 0 ? centre - (n >> 1) * a : centre - ((n >> 1) - 0.5) * a;
  // A negative speed already shows in the centre as a half turn, so the size alone is used here;
  // keeping the sign would cancel that turn.
  const double speed = std::abs(v);
  for (int i = 0; i < n; ++i) {
    // The cosine of theta drives the axis of travel and that of theta + 90 the axis across it, so
    // up and down swap the two components.
    if (Horizontal(dir)) {
      SpawnObject(list, x, y, CosDeg(theta) * sign * speed, CosDeg(theta + 90) * speed, owner, s,
                  f);
    } else {
      SpawnObject(list, x, y, CosDeg(theta + 90) * speed, CosDeg(theta) * sign * speed, owner, s,
                  f);
    }
    theta += a;
  }
}

void FormationRain(ShotList* list, Actor& owner, const ActionState& s, Actor* target,
                   const SpawnFrame& f) {
  const int dir = f.Direction;
  if (!Horizontal(dir) && !Vertical(dir)) return;
  // The rows line up with the target's centre; without a target they line up with the owner's.
  const Actor& t = target ? *target : owner;
  const DrawBox& box = t.Anim.Box;
  const int n = s.Page.Count;
  const int v = s.Page.Speed;
  int x = 0;
  int y = 0;
  int sign = 0;
  // The rain starts at the edge of the view opposite to its travel: going left it begins at the
  // right edge, going down at the top.
  switch (dir) {
    case kLeft:
      x = TruncInt(CameraX() + kViewWidth - f.Width);
      sign = -1;
      break;
    case kRight:
      x = TruncInt(CameraX());
      sign = 1;
      break;
    case kUp:
      y = TruncInt(CameraY() + kViewHeight - f.Height);
      sign = -1;
      break;
    default:
      y = TruncInt(CameraY());
      sign = 1;
      break;
  }
  // The rows (columns) across the line: an odd count has one on the line,
  // an even one two at 64 pixels to each side; the rest 128 apart.
  const int r = s.Page.FormationInfo;
  int rows;
  int first;
  // FormationInfo 1 gives one row at 0, 3 gives -128, 0 and 128, 2 gives -64 and 64, and 4 gives
  // -192, -64, 64 and 192. A value of 0 falls into the even case and still makes two rows; a
  // negative odd one makes a single row.
  if (r % 2 != 0) {
    const int side = r > 0 ? (r - 1) / 2 : 0;
    rows = 2 * side + 1;
    first = -side * kRainRowGap;
  } else {
    const int side = r > 2 ? (r - 2) / 2 : 0;
    rows = 2 * side + 2;
    first = -kRainRowGap / 2 - side * kRainRowGap;
  }
  if (Horizontal(dir)) {
    const int y0 = TruncInt(CameraY()) - (f.Height >> 1) + (box.SpriteHeight >> 1) + box.Top;
    for (int i = 0; i < n; ++i) {
      for (int k = 0; k < rows; ++k) {
        // Count is the depth of each row, not the total: n * rows objects are made. Each further
        // one stands an object's width deeper into the view.
        SpawnObject(list, x + sign * i * f.Width, y0 + first + k * kRainRowGap, v * sign, 0,
                    owner, s, f);
      }
    }
  } else {
    const int x0 = TruncInt(box.Left + (box.SpriteWidth >> 1) + CameraX() - (f.Width >> 1));
    for (int i = 0; i < n; ++i) {
      for (int k = 0; k < rows; ++k) {
        SpawnObject(list, x0 + first + k * kRainRowGap, y + sign * i * f.Height, 0, v * sign,
                    owner, s, f);
      }
    }
  }
}

void FormationBurst(ShotList* list, Actor& owner, const ActionState& s, Actor*,
                    const SpawnFrame& f) {
  const int n = s.Page.Count;
  double theta = 0;
  // No count, no ring: 360 degrees are shared among the objects.
  if (n <= 0 || !RingStart(f.Direction, theta)) return;
  const int v = s.Page.Speed;
  const DrawBox& box = owner.Anim.Box;
  // Half the object's size is taken off so that its centre, not its corner, falls on the owner's
  // centre.
  const int x = TruncInt(box.Left + (box.SpriteWidth >> 1) + CameraX() - (f.Width >> 1));
  const int y = TruncInt(CameraY()) - (f.Height >> 1) + (box.SpriteHeight >> 1) + box.Top;
  const double step = 360.0 / n;
  for (int i = 0; i < n; ++i) {
    // With four objects, direction right and speed 8, the velocities are (8, 0), (0, -8), (-8, 0)
    // and (0, 8): the ring runs counterclockwise on the screen.
    SpawnObject(list, x, y, v * CosDeg(theta), v * CosDeg(theta + 90), owner, s, f);
    theta += step;
  }
}

void FormationSurround(ShotList* list, Actor& owner, const ActionState& s, Actor* target,
                       const SpawnFrame& f) {
  const int n = s.Page.Count;
  double theta = 0;
  if (n <= 0 || !RingStart(f.Direction, theta)) return;
  const Actor& t = target ? *target : owner;
  const DrawBox& box = t.Anim.Box;
  const int v = s.Page.Speed;
  // A FormationInfo of 5 puts the ring 80 pixels from the centre.
  const double radius = s.Page.FormationInfo * 16;
  const int cx0 = TruncInt(box.Left + (box.SpriteWidth >> 1) + CameraX() - (f.Width >> 1));
  const int cy0 = TruncInt(CameraY()) - (f.Height >> 1) + (box.SpriteHeight >> 1) + box.Top;
  const double step = 360.0 / n;
  for (int i = 0; i < n; ++i) {
    const double cosA = CosDeg(theta);
    const double cosB = CosDeg(theta + 90);
    // Position and velocity use the same angle with opposite signs, so a positive speed closes in
    // on the centre point. That point is fixed when the ring is made and does not follow the
    // target.
    SpawnObject(list, TruncInt(cx0 + radius * cosA), TruncInt(cy0 + radius * cosB), -v * cosA,
                -v * cosB, owner, s, f);
    theta += step;
  }
}

void SpawnObject(ShotList* list, int x, int y, double vx, double vy, Actor& owner,
                 const ActionState& s, const SpawnFrame&) {
  // The watcher is told of every request, before it is known whether an object will come of it.
  if (SpawnObjectWatcher) SpawnObjectWatcher(x, y, vx, vy, s);
  PlayScene* scene = CurrentPlayScene;
  if (scene == nullptr) return;
  switch (s.Page.Type) {
    case kActionShot: {
      if (list == nullptr) return;
      Shot shot;
      shot.Setup(scene->NextShotIdentity, owner, kActionShot, s.Page, x, y, vx, vy);
      list->Add(std::move(shot));
      // Raised after the shot was set up with the current value, so the next shot gets a fresh
      // identity.
      ++scene->NextShotIdentity;
      break;
    }
    case kActionSummonCharacter: {
      // A summon sent against the owner's facing turns round.
      const bool turn = (!owner.Facing && vx > 0) || (owner.Facing && vx < 0);
      // A summoned character does not take over the velocity; only the sign of vx matters, for the
      // turn, and a vx of 0 never turns it. The page's direction goes on unresolved because
      // SpawnCharacters treats front and back itself.
      scene->SpawnCharacters(CharacterList, x, y, s.Page.Graphic, owner.Facing, s.Page.Direction,
                             turn, scene->NextCharacterIdentity);
      break;
    }
    case kActionSummonItem:
      scene->SpawnItem(ItemList, x, y, s.Page.Graphic, scene->NextItemIdentity);
      break;
    default:
      break;
  }
}

namespace {

// The handler of a formation byte; a byte no row names places nothing.
FormationHandler FormationFor(int formation) {
  if (formation < 0 || formation >= kFormations) return nullptr;
  return FormationHandlers[formation];
}

}  // namespace

void FireShots(ShotList& list, Actor& owner, const ActionState& s, Actor* target) {
  // The cap is tested once per call, before the first volley, and not again between volleys.
  if (!SpawningAllowed() || list.size() > kObjectCap) return;
  const SpawnFrame f{kShotSize * s.Page.Enlarge, kShotSize * s.Page.Enlarge,
                     ResolveDirection(s.Page.Direction, owner.Facing)};
  FormationHandler place = FormationFor(s.Page.Formation);
  if (place == nullptr) return;
  // The speed grows in this copy; in the page itself the increase would carry over into the next
  // cycle.
  ActionState volley = s;
  if (owner.Kind == kKindCharacter) owner.UpdateScreenRect();
  if (target && target->Kind == kKindCharacter) target->UpdateScreenRect();
  // Every further volley of one call is faster by the clone speed.
  for (int k = 0; k <= s.Page.CloneCount; ++k) {
    place(&list, owner, volley, target, f);
    // With Speed 10, CloneSpeed 5 and CloneCount 2, the volleys leave at 10, 15 and 20. A
    // CloneCount of 0 gives one volley.
    AddClamped(volley.Page.Speed, volley.Page.CloneSpeed, nullptr, 0);
  }
}

void SummonCharacters(Actor& owner, const ActionState& s, Actor* target) {
  RefreshScreenBox(owner);
  const CharacterData* t = TemplateCharacter(s.Page.Graphic);
  FormationHandler place = FormationFor(s.Page.Formation);
  if (t == nullptr || place == nullptr) return;
  const SpawnFrame f{kSummonSize * t->Enlarge, kSummonSize * t->Enlarge,
                     ResolveDirection(s.Page.Direction, owner.Facing)};
  // The null list tells the formation that it places summons; SpawnObject then goes by the page's
  // type.
  place(nullptr, owner, s, target, f);
}

void SummonItems(Actor& owner, const ActionState& s, Actor* target) {
  RefreshScreenBox(owner);
  FormationHandler place = FormationFor(s.Page.Formation);
  if (PaletteCells.empty() || place == nullptr) return;
  CellAt(PaletteCells, s.Page.Graphic);  // the index rule's log line for a bad index
  const SpawnFrame f{kSummonSize, kSummonSize, ResolveDirection(s.Page.Direction, owner.Facing)};
  place(nullptr, owner, s, target, f);
}

void PlayScene::SpawnCharacters(CharacterListRec& list, double x, double y, int templateIndex,
                                int ownerFacing, int direction, bool turn, int& identityCounter) {
  if (MeasuredFps <= kSlowestFps || PaletteCells.empty()) return;
  // One copy for all clones: each clone's speed and range grow in it.
  CharacterData d = CellAt(PaletteCells, templateIndex).Character;
  auto mirrorVertical = [&d] {
    // MirrorPattern multiplies a vertical swing's speed by the facing sign, so facing also decides
    // between up and down. Negating both speeds offsets that sign for a figure set to face right.
    const int p = d.MovePattern;
    if (p == kMoveVerticalStraight || p == kMoveVerticalSwingA || p == kMoveVerticalSwingB) {
      d.Speed = static_cast<std::int8_t>(-d.Speed);
      d.SubSpeed = static_cast<std::int8_t>(-d.SubSpeed);
    }
  };
  // Facing is bit 0 alone; the other bits of the field are kept.
  auto setFacing = [&d](int facing) { d.Facing = (d.Facing & ~1u) | (facing ? 1u : 0u); };
  switch (direction) {
    case kLeft:
      setFacing(0);
      break;
    case kRight:
      setFacing(1);
      mirrorVertical();
      break;
    case kToFront:
    case kToBack:
    case kUp:
    case kDown:
      setFacing(ownerFacing);
      if (ownerFacing) mirrorVertical();
      break;
    default:
      break;
  }
  // Comes after the switch and flips the facing chosen there. An owner facing left that summons to
  // its back at a positive speed has vx > 0, so the 0 set above becomes 1.
  if (turn) d.Facing ^= 1u;
  const int count = d.CloneCount + 1;
  for (int i = 0; i < count; ++i) {
    // Tested before each clone, so a long row of clones stops as soon as the list is over the cap.
    if (list.size() > kObjectCap) break;
    Character* made = AddCharacter(list, identityCounter, d, nullptr, [x, y](Character& c) {
      // AddCharacter calls this after Setup, which the inset and size depend on. The spot given is
      // the picture's corner, and the inset leads from it to the body.
      c.X = x + c.Anim.Box.InsetX;
      c.Y = y + c.Anim.Box.InsetY;
      // Right and Bottom are the last pixels inside: X 100 and Width 32 give 131.
      c.Right = c.X + c.Width - 1;
      c.Bottom = c.Y + c.Height - 1;
      // A clone outside the stage never enters the list; the loop goes on with the next one.
      if (!c.IsInsideStage(true)) return false;
      c.AfterMoveX();
      c.AfterMoveY();
      return true;
    });
    if (made != nullptr) {
      made->UpdateScreenRect();
      // Tested before the faction list gets the pointer, which would otherwise outlive the erased
      // node. AddCharacter appends, so pop_back removes just this clone, and made must not be used
      // after it.
      if (IsBlockedAt(*made)) {
        // A spot inside a wall or a solid character keeps nobody.
        list.pop_back();
      } else {
        BodyListAt(made->Faction).push_back(made);
        // Raised only for a clone that stays, so a rejected one leaves its identity to the next.
        ++identityCounter;
      }
    }
    // Runs for rejected clones too: the third clone has two increases whether or not the first two
    // were kept.
    AddClamped(d.Speed, d.CloneSpeed, &d.MoveRange, d.CloneRange);
  }
}

void PlayScene::SpawnItem(ItemListRec& list, double x, double y, int templateIndex,
                          int& identityCounter) {
  if (MeasuredFps <= kSlowestFps || list.size() > kObjectCap || PaletteCells.empty()) return;
  // A copy: the template stays as the palette has it.
  ItemData data = CellAt(PaletteCells, templateIndex).Item;
  Item made;
  made.Setup(identityCounter, data, 0);
  made.X = x + made.Anim.Box.InsetX;
  made.Y = y + made.Anim.Box.InsetY;
  made.Right = made.X + made.Width - 1;
  made.Bottom = made.Y + made.Height - 1;
  // An item outside the stage is dropped before it is listed, and its identity stays free for the
  // next.
  if (!made.IsInsideStage(true)) return;
  made.ClampX(kClampGrid);
  made.ClampY(kClampGrid);
  list.push_back(std::move(made));
  ++identityCounter;
}
