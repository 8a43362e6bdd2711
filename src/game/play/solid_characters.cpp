// Characters that act as moving blocks: pushing others out, carrying riders,
// crushing, and the overlap tests of spawning and warps. Every query visits
// the solid characters in list order, through the scene's index or by a
// plain scan of the list; both give the same characters in the same order.
#include <algorithm>

#include "game/game_globals.hpp"
#include "game/play/play_scene.hpp"
#include "stage/stage_globals.hpp"

namespace {

constexpr int kDies = 2;

HitBox BoxOf(const ObjectCore& o) { return HitBox{o.X, o.Y, o.Right, o.Bottom}; }

bool PassesEverything(const Actor& o) { return o.Flying && o.BlockMode == kBlockPass; }

// How deep box a lies in box b on each axis; both 0 when they do not meet.
struct Depth {
  double dx = 0.0;
  double dy = 0.0;
};

Depth DepthOf(const HitBox& a, const HitBox& b) {
  // Each depth is how far a must move to get clear, not the size of the common part. With a from
  // 10 to 41 and b from 40 to 71, dx is 41 - 40 + 1 = 2; with a from 0 to 99 and b from 10 to 19
  // it is 90.
  if (!HitBox::Overlaps(a, b)) return {};
  Depth d;
  d.dx = (a.Right >= b.Left && b.Left > a.Left) ? a.Right - b.Left + 1 : b.Right - a.Left + 1;
  d.dy = (a.Bottom >= b.Top && b.Top > a.Top) ? a.Bottom - b.Top + 1 : b.Bottom - a.Top + 1;
  return d;
}

bool Contains(const Character& c, double x, double y) {
  return c.X <= x && x <= c.Right && c.Y <= y && y <= c.Bottom;
}

// One candidate push: the new coordinate and the character that gave it.
struct Push {
  bool set = false;
  double at = 0.0;
  double vx = 0.0;
  double vy = 0.0;
  std::int32_t identity = 0;

  bool Offer(double v, const Character& c, bool largest) {
    // After the first offer a strictly better one is needed, so a tie stays with the earlier
    // character in the list. A true result says that c now holds the push, which offerFloor relies
    // on.
    if (set && (largest ? !(v > at) : !(v < at))) return false;
    set = true;
    at = v;
    vx = c.Vx;
    vy = c.Vy;
    identity = c.Identity;
    return true;
  }
  bool Largest(double v, const Character& c) { return Offer(v, c, true); }
  bool Smallest(double v, const Character& c) { return Offer(v, c, false); }
};

// Every solid character of list that may meet the closed box, in list order,
// until visit returns true.
template <typename Visit>
void VisitSolids(PlayScene& scene, CharacterListRec& list, const HitBox& near, Visit&& visit) {
  // The index covers CharacterList alone, so another list is scanned. The scan hands over solid
  // characters wherever they stand, so a visitor must test the overlap itself.
  if (scene.UseSolidIndex && &list == &CharacterList) {
    scene.SolidIndex.SetArea(scene.AxisX.GridPixels, scene.AxisY.GridPixels);
    scene.SolidIndex.ForEachNear(list, near.Left, near.Top, near.Right, near.Bottom, visit);
    return;
  }
  for (Character& c : list) {
    if (c.IsSolid() && visit(c)) return;
  }
}

// The object with its whole box moved to a new top edge, for the checks
// that ask whether the place is free.
Actor& MovedToY(const Actor& object, double y) {
  // One probe is shared by all calls, so a result must be used before the next call overwrites it.
  // The object itself stays in place.
  static Actor probe;
  probe.CopyFrom(object);
  probe.Y = y;
  probe.Bottom = y + probe.Height - 1;
  probe.Cells.Top = CellOf(probe.Y);
  probe.Cells.Bottom = CellOf(probe.Bottom);
  return probe;
}

}  // namespace

bool PlayScene::IsSolidFor(const Actor& object, const Character& c) const {
  return c.IsSolid() && !c.Dead && IsFlagActive(c.AppearanceMask) &&
         c.Identity != object.Identity;
}

Character* PlayScene::CharacterWithIdentity(int identity) {
  if (UseSolidIndex) return SolidIndex.Find(CharacterList, identity);
  for (Character& c : CharacterList) {
    if (c.Identity == identity) return &c;
  }
  return nullptr;
}

// A flying object is pushed along its shallower axis and the method returns early. For a walking
// one, the offers are gathered from the entry box before anything moves. Then come the ceiling or
// floor, the sides, the crush test, the step out of blocks, and last the state of the ride.
int PlayScene::CollideSolidCharacters(Actor& object, CharacterListRec& list) {
  if (PassesEverything(object)) return 0;
  const HitBox B = BoxOf(object);
  // Named after the side the pusher is on. A left pusher moves the object right, so the largest
  // coordinate wins and clears them all: 101 and 105 give 105. For right and down the smallest
  // wins.
  Push left, right, up, down;

  if (object.Flying) {
    VisitSolids(*this, list, B, [&](Character& c) {
      if (!IsSolidFor(object, c)) return false;
      const Depth d = DepthOf(B, BoxOf(c));
      if (d.dx == 0 || d.dy == 0) return false;
      // An overlap 3 wide and 20 high is a side hit, the reverse a ceiling or floor. The edge
      // lines leave out their end pixels, so a character meeting just a corner pixel gives no
      // push.
      if (d.dx <= d.dy) {
        if (c.BoxIntersects(B.Left, B.Top + 1, B.Left, B.Bottom - 1)) {
          object.ContactLeft = 1;
          left.Largest(c.Right + 1, c);
        }
        if (c.BoxIntersects(B.Right, B.Top + 1, B.Right, B.Bottom - 1)) {
          object.ContactRight = 1;
          right.Smallest(c.X - object.Width, c);
        }
      } else {
        if (c.BoxIntersects(B.Left + 1, B.Top, B.Right - 1, B.Top)) {
          object.ContactUp = 1;
          up.Largest(c.Bottom + 1, c);
        }
        if (c.BoxIntersects(B.Left + 1, B.Bottom, B.Right - 1, B.Bottom)) {
          object.ContactDown = 1;
          down.Smallest(c.Y - object.Height, c);
        }
      }
      return false;
    });
    if (object.BlockMode == kBlockDie) return left.set || right.set || up.set || down.set ? kDies : 0;
    // A pusher moving away from the object lets it go; it is only kept out of
    // the others.
    if (left.set) {
      object.InertiaVx = 0.0;
      // A pusher that stands still, or an object that itself moves left, takes the normal push.
      // The argument 1 asks PushOutOfSolid for the vertical axis.
      if (left.vx < 0 && object.Vx >= 0) {
        object.ContactLeft = 0;
        PushOutOfSolid(object, list, 1);
      } else {
        object.X = left.at;
        object.TurnRequest = 1;
        object.AfterMoveX();
      }
    }
    if (right.set) {
      object.InertiaVx = 0.0;
      if (right.vx > 0 && object.Vx <= 0) {
        object.ContactRight = 0;
        PushOutOfSolid(object, list, 1);
      } else {
        object.X = right.at;
        object.TurnRequest = 1;
        object.AfterMoveX();
      }
    }
    if (up.set) {
      object.InertiaVy = 0.0;
      if (up.vy < 0 && object.Vy >= 0) {
        object.ContactUp = 0;
        PushOutOfSolid(object, list, 0);
      } else {
        object.Y = up.at;
        object.AfterMoveY();
      }
    }
    if (down.set) {
      object.InertiaVy = 0.0;
      if (down.vy > 0 && object.Vy <= 0) {
        object.ContactDown = 0;
        PushOutOfSolid(object, list, 0);
      } else {
        object.Y = down.at;
        object.AfterMoveY();
      }
    }
    return 0;
  }

  // Walking: the upper half decides between landing, a head hit and a side
  // push; the lower half alone only pushes sideways or carries the feet.
  const HitBox S = object.Saved;
  // P joins the old left and right with the present top and bottom, so it shows whether the object
  // was already in line with a character before moving sideways. For a height of 30, M reaches 15
  // pixels down from the top and F starts 10 above the bottom.
  const HitBox P{S.Left, B.Top, S.Right, B.Bottom};
  const HitBox M{B.Left, B.Top, B.Right, B.Top + object.Height / 2};
  const HitBox F{B.Left + 1, B.Bottom - object.Height / 3, B.Right - 1, B.Bottom};
  // Scales the limits below to one substep: with 4 substeps, 2 / b is 0.5 and 0.4 / b is 0.1.
  const double b = StageHeader.SubstepsF;
  auto offerFloor = [&](const Character& c) {
    // Written only when the offer wins, so RidingIdentity names the character that down holds.
    if (down.Smallest(c.Y - object.Height, c)) {
      object.RidingIdentity = c.Identity;
      object.RiddenLast = BoxOf(c);
    }
  };
  auto offerLeft = [&](const Character& c) {
    object.ContactLeft = 1;
    // Half a pixel is left free beyond the touching place: a Right of 100 gives X 101.5. The loops
    // near the end can take this back when a block is in the way.
    left.Largest(c.Right + 1.5, c);
  };
  auto offerRight = [&](const Character& c) {
    object.ContactRight = 1;
    right.Smallest(c.X - object.Width - 0.5, c);
  };
  bool met = false;  // some solid character overlaps the object
  VisitSolids(*this, list, B, [&](Character& c) {
    if (!IsSolidFor(object, c)) return false;
    const HitBox C = BoxOf(c);
    if (!HitBox::Overlaps(B, C)) return false;
    met = true;
    if (HitBox::Overlaps(M, C)) {
      const Depth d1 = DepthOf(M, C);
      const Depth d2 = DepthOf(S, C);
      const Depth d3 = DepthOf(P, c.Saved);
      // A floor needs a real fall, an old horizontal place in line with the character, and an old
      // top above the character's old top. A character met from the side during a fall fails the
      // second test.
      if (object.Vy > 2 / b && d3.dx != 0 && S.Top < c.Saved.Top) {
        // A rising floor marks the contact below, so that a ceiling contact in the same call
        // counts as crushing.
        if (c.Vy < 0) object.ContactDown = 1;
        offerFloor(c);
      } else if ((d1.dx - d1.dy > 0.4 / b && B.Bottom > C.Bottom) ||
                 (d3.dx != 0 && S.Top > c.Saved.Top && d2.dx == 0)) {
        // A head hit: the overlap with the upper half is clearly wider than high, say 10 by 3,
        // with the feet below the character, or the object came from straight below. A sinking
        // character marks the contact above for the crush test.
        if (c.Vy > 0) object.ContactUp = 1;
        up.Largest(c.Bottom + 1, c);
        // RideCharacter gives a rider its platform's vertical movement, so a rider going up is
        // pressed from below too.
        if (object.Riding && object.Vy < 0) object.ContactDown = 1;
      } else {
        const bool leftLine = c.BoxIntersects(B.Left, B.Top, B.Left, M.Bottom);
        const bool rightLine = c.BoxIntersects(B.Right, B.Top, B.Right, M.Bottom);
        // When the character meets both edge lines, the side the object moves toward decides;
        // standing still counts as moving right.
        if (object.Vx < 0) {
          if (leftLine) {
            offerLeft(c);
          } else if (rightLine) {
            offerRight(c);
          }
        } else if (rightLine) {
          offerRight(c);
        } else if (leftLine) {
          offerLeft(c);
        }
      }
      return false;
    }
    const Depth d = DepthOf(B, C);
    // The upper half is free here. An overlap 20 high and 3 wide pushes sideways; one 3 high and
    // 20 wide is a step under the feet.
    if (d.dy > d.dx) {
      if (c.BoxIntersects(B.Right, B.Top, B.Right, B.Bottom)) offerRight(c);
      if (c.BoxIntersects(B.Left, B.Top, B.Left, B.Bottom)) offerLeft(c);
    } else if (c.BoxIntersects(F.Left, F.Top, F.Right, F.Bottom)) {
      if (c.Vy < 0) object.ContactDown = 1;
      offerFloor(c);
    }
    return false;
  });

  // The first solid character over the upper half, taken as a ceiling.
  auto ceilingOver = [&]() -> Character* {
    Character* found = nullptr;
    VisitSolids(*this, list, M, [&](Character& c) {
      if (!IsSolidFor(object, c) || DepthOf(M, BoxOf(c)).dx == 0) return false;
      found = &c;
      return true;
    });
    return found;
  };
  auto hitCeiling = [&](double vy, double y) {
    object.InertiaVy = 0.0;
    object.Jumping = object.JumpEnded = object.CeilingBlock = 1;
    object.Vy = vy;
    object.Y = y;
    object.AfterMoveY();
  };

  bool landed = false;
  bool sides = true;
  if (up.set && !down.set) {
    // A rising ceiling carries the object along only into free space.
    bool blocked = false;
    if (up.vy < 0) {
      // Tried on the probe first: neither a block nor another solid character may be in the new
      // place. The ceiling itself is left out by its identity.
      Actor& moved = MovedToY(object, up.at);
      blocked = moved.CornersTouchBlock() || OverlapsSolidCharacter(moved, up.identity, list);
    }
    if (!blocked) {
      hitCeiling(up.vy, up.at);
      RecheckBlocksY(object);
    }
  } else if (left.set && right.set && !down.set) {
    // Held on both sides without a floor or ceiling offer, the object keeps its X. Both contacts
    // are cleared, since left standing they would return kDies below.
    if (Character* ceiling = ceilingOver()) hitCeiling(ceiling->Vy, ceiling->Bottom + 1);
    object.ContactLeft = object.ContactRight = 0;
    sides = false;
  } else if (down.set && !(left.set && right.set)) {
    bool blocked = false;
    if (down.vy > 0 && MovedToY(object, down.at).CornersTouchBlock()) {
      // A sinking platform does not take the object into a block.
      object.Riding = 0;
      blocked = true;
    }
    if (!blocked) {
      object.InertiaVy = 0.0;
      object.Riding = 1;
      // Tells the ride check at the end that the ride was settled here.
      landed = true;
      object.Y = down.at;
      object.AfterMoveY();
      object.Vy = 0.0;
      object.FallCounter = 0;
      object.Jumping = object.JumpEnded = object.Falling = object.Pushed = 0;
      if (object.Kind == kKindCharacter) {
        object.CeilingBlock = 0;
      } else if (&object == &ThePlayer) {
        ThePlayer.JumpBlocked = 0;
      }
    }
  }

  if (sides) {
    auto pushTo = [&](const Push& p) {
      object.InertiaVx = 0.0;
      // The platform the object rides does not turn it.
      if (!(object.Riding && p.identity == object.RidingIdentity)) object.TurnRequest = 1;
      object.X = p.at;
      object.AfterMoveX();
    };
    if (left.set) pushTo(left);
    if (right.set) pushTo(right);
    if (left.set && right.set && !down.set) {
      // Reached only when a ceiling offer was set too, as two sides alone turned sides off above.
      // The X from before both pushes is put back, and the contacts are cleared so they do not
      // count as crushing.
      object.X = B.Left;
      object.AfterMoveX();
      if (Character* ceiling = ceilingOver()) {
        if (ceiling->Vy > 0) object.ContactUp = 1;
        hitCeiling(ceiling->Vy, ceiling->Bottom + 1);
      }
      object.ContactLeft = object.ContactRight = 0;
    }
  }

  // Without a solid character over it the object was not moved, and none
  // covers a corner of it.
  if ((object.ContactLeft && object.ContactRight) || (object.ContactUp && object.ContactDown) ||
      (met && IsCrushed(object, B))) {
    return kDies;
  }

  // Out of a block the push put it into, back toward the pusher.
  for (int k = 0; k < 15 && object.ContactLeft && object.CornersTouchBlock(); ++k) {
    // At most 15 steps of 0.1, or 1.5 in all, which matches the distance offerLeft puts between
    // the pusher's Right and X. The loop ends as soon as the corners are free.
    object.X -= 0.1;
    object.AfterMoveX();
  }
  for (int k = 0; k < 15 && object.ContactRight && object.CornersTouchBlock(); ++k) {
    object.X += 0.1;
    object.AfterMoveX();
  }
  for (int k = 0; k < 15 && object.ContactUp && object.CornersTouchBlock(); ++k) {
    object.Y -= 0.1;
    object.AfterMoveY();
  }
  for (int k = 0; k < 15 && object.ContactDown && object.CornersTouchBlock(); ++k) {
    object.Y += 0.1;
    object.AfterMoveY();
  }

  // Skipped when this call made the landing. The ridden platform is asked for first, then another
  // solid character; when neither is under the feet, OnSolidContact gets true, as it does for a
  // knock upward.
  if (object.Riding && !landed) {
    if (object.PushVy < 0) {
      object.OnSolidContact(true);  // knocked upward off the platform
    } else if (IsOnRiddenCharacter(object)) {
      if (Character* platform = CharacterWithIdentity(object.RidingIdentity)) {
        object.FallCounter = 0;
        object.Pushed = 0;
        object.RidingIdentity = platform->Identity;
        // Refreshed here so that RideCharacter next adds just the platform's newest movement.
        object.RiddenLast = BoxOf(*platform);
      }
    } else if (IsOnSolidCharacter(object)) {
      object.OnSolidContact(false);
    } else {
      object.OnSolidContact(true);
    }
  }
  return 0;
}

// Axis 0 pushes sideways, another value up and down. The offers come from the box at entry and are
// applied afterwards, so with both set the second decides the final place.
void PlayScene::PushOutOfSolid(Actor& object, CharacterListRec& list, int axis) {
  const HitBox A = BoxOf(object);
  Push first, second;  // left and right, or up and down
  VisitSolids(*this, list, A, [&](Character& c) {
    if (!IsSolidFor(object, c) || DepthOf(A, BoxOf(c)).dx == 0) return false;
    if (axis == 0) {
      if (c.BoxIntersects(A.Left, A.Top + 1, A.Left, A.Bottom - 1)) {
        object.ContactLeft = 1;
        first.Largest(c.Right + 1, c);
      }
      if (c.BoxIntersects(A.Right, A.Top, A.Right, A.Bottom)) {
        object.ContactRight = 1;
        second.Smallest(c.X - object.Width, c);
      }
    } else {
      if (c.BoxIntersects(A.Left + 1, A.Top, A.Right - 1, A.Top)) {
        object.ContactUp = 1;
        first.Largest(c.Bottom + 1, c);
      }
      if (c.BoxIntersects(A.Left, A.Bottom, A.Right, A.Bottom)) {
        object.ContactDown = 1;
        second.Smallest(c.Y - object.Height, c);
      }
    }
    return false;
  });
  if (axis == 0) {
    for (const Push* p : {&first, &second}) {
      if (!p->set) continue;
      if (!(object.Riding && p->identity == object.RidingIdentity)) object.TurnRequest = 1;
      object.X = p->at;
      object.AfterMoveX();
    }
    return;
  }
  for (const Push* p : {&first, &second}) {
    if (!p->set) continue;
    object.Y = p->at;
    object.AfterMoveY();
  }
}

// ignoredIdentity lets the caller leave out the character that is doing the pushing.
bool PlayScene::OverlapsSolidCharacter(const Actor& object, int ignoredIdentity,
                                       CharacterListRec& list) {
  if (PassesEverything(object)) return false;
  const HitBox A = BoxOf(object);
  bool found = false;
  VisitSolids(*this, list, A, [&](Character& c) {
    found = IsSolidFor(object, c) && c.Identity != ignoredIdentity &&
            HitBox::Overlaps(A, BoxOf(c));
    return found;
  });
  return found;
}

bool PlayScene::TouchesSolidCharacter(const Actor& object, CharacterListRec& list) {
  if (PassesEverything(object)) return false;
  const HitBox A = BoxOf(object);
  bool found = false;
  VisitSolids(*this, list, A, [&](Character& c) {
    found = IsSolidFor(object, c) && HitBox::Overlaps(A, BoxOf(c));
    return found;
  });
  return found;
}

namespace {

// Up to 5 pixels below the feet.
HitBox FeetBox(const Actor& o) { return HitBox{o.X, o.Bottom, o.Right, o.Bottom + 5.0}; }

}  // namespace

// With the feet at 100, a ridden platform whose top is at 104 still counts and one at 106 does
// not. A platform that is dead or not active no longer holds its rider.
bool PlayScene::IsOnRiddenCharacter(const Actor& object) {
  const HitBox t = FeetBox(object);
  bool found = false;
  VisitSolids(*this, CharacterList, t, [&](Character& c) {
    found = IsSolidFor(object, c) && c.Identity == object.RidingIdentity &&
            c.BoxIntersects(t.Left, t.Top, t.Right, t.Bottom);
    return found;
  });
  return found;
}

bool PlayScene::IsOnSolidCharacter(const Actor& object) {
  const HitBox t = FeetBox(object);
  bool found = false;
  VisitSolids(*this, CharacterList, t, [&](Character& c) {
    found = IsSolidFor(object, c) && c.BoxIntersects(t.Left, t.Top, t.Right, t.Bottom);
    return found;
  });
  return found;
}

// True when all four corners lie in solid characters, at the present place or at entry. Different
// characters may share the work: two left corners in one and two right corners in another make 4.
// The lower corners are taken one pixel up, so feet a single pixel deep in a platform do not
// count.
bool PlayScene::IsCrushed(const Actor& object, const HitBox& entryBox) {
  if (PassesEverything(object)) return false;
  const HitBox& e = entryBox;
  const double now[4][2] = {{object.X, object.Y},
                            {object.Right, object.Y},
                            {object.X, object.Bottom - 1},
                            {object.Right, object.Bottom - 1}};
  const double then[4][2] = {
      {e.Left, e.Top}, {e.Right, e.Top}, {e.Left, e.Bottom - 1}, {e.Right, e.Bottom - 1}};
  // One box around all eight points, so a single query reaches the characters that could cover a
  // corner.
  HitBox near{now[0][0], now[0][1], now[0][0], now[0][1]};
  for (const auto* points : {now, then}) {
    for (int k = 0; k < 4; ++k) {
      near.Left = std::min(near.Left, points[k][0]);
      near.Right = std::max(near.Right, points[k][0]);
      near.Top = std::min(near.Top, points[k][1]);
      near.Bottom = std::max(near.Bottom, points[k][1]);
    }
  }
  bool covered[4] = {};
  int count = 0;
  VisitSolids(*this, CharacterList, near, [&](Character& c) {
    if (!IsSolidFor(object, c)) return false;
    for (int k = 0; k < 4; ++k) {
      if (covered[k]) continue;
      if (Contains(c, now[k][0], now[k][1]) || Contains(c, then[k][0], then[k][1])) {
        covered[k] = true;
        ++count;
      }
    }
    return count == 4;
  });
  return count == 4;
}

// The platform's movement since RiddenLast is added to Vx but replaces Vy, so the rider keeps its
// own walk. From X 100 to 103 and Y 200 to 198, Vx gains 3 and Vy becomes -2. RiddenLast stays as
// it was, so a second call before it is refreshed would add the sideways part twice.
int PlayScene::RideCharacter(Actor& object, CharacterListRec& list) {
  if (object.Flying) return 0;
  Character* platform = nullptr;
  if (&list == &CharacterList) {
    platform = CharacterWithIdentity(object.RidingIdentity);
  } else {
    for (Character& c : list) {
      if (c.Identity == object.RidingIdentity) {
        platform = &c;
        break;
      }
    }
  }
  if (platform == nullptr) return 0;
  object.Vx += platform->X - object.RiddenLast.Left;
  object.Vy = platform->Y - object.RiddenLast.Top;
  return 0;
}
