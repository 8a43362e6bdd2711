#pragma once
// Attacks on the field: projectiles and the sword strike. Both lists of shots
// hold them by value in nodes that never move; the scene's attack lists of
// each faction point at the stored shots. A stored shot knows where it sits
// in both, so taking it out never searches, and both lists keep their order.
#include <cstdint>
#include <list>
#include <utility>
#include <vector>

#include "game/objects/counted_flag.hpp"
#include "game/objects/object_core.hpp"
#include "stage/stage_model.hpp"

class Actor;
class Shot;
class ShotList;
class AttackList;
struct SD;

// Where a stored shot sits. A copy of a shot is stored nowhere, so it starts
// without a place; assigning to a stored shot keeps the place it has.
class ShotPlace {
 public:
  ShotPlace() = default;
  ShotPlace(const ShotPlace&) {}
  ShotPlace& operator=(const ShotPlace&) { return *this; }

 private:
  friend class ShotList;
  friend class AttackList;
  ShotList* list_ = nullptr;
  std::list<Shot>::iterator self_;
  AttackList* attacks_ = nullptr;
  std::list<Shot*>::iterator entry_;
};

// Identities of the bodies an attack has already hit.
using ShotHitList = std::vector<std::int32_t>;

// Shot motions (page byte 14).
enum ShotMotionId : std::int8_t {
  kShotStraight = 0,
  kShotAimAtPlayer = 1,
  kShotWaveUp = 2,
  kShotWaveDown = 3,
  kShotFall = 4,
};
constexpr int kShotMotions = 5;

// The value a sword strike's animation ends on; it has no picture.
constexpr int kStrikeEnd = -4;

class Shot : public ObjectCore {
 public:
  Shot();
  ~Shot() override;
  Shot(const Shot&) = default;
  Shot& operator=(const Shot&) = default;
  Shot(Shot&&) = default;
  Shot& operator=(Shot&&) = default;

  // Builds a copy in storage (nothing for null) and returns it.
  static Shot* CopyConstruct(void* storage, const Shot& from);

  // Bytes 10-29 of page are the shot's; vx and vy are per frame.
  void Setup(int identity, Actor& owner, int actionType, const ActionPage& page, double x,
             double y, double vx, double vy);
  void InitHitList();
  // True when the shot's range has run out.
  bool Update(Actor& player);
  // True when the grid's edge stopped it.
  bool MoveX();
  int MoveY();
  // 3 when clamped to the grid's edge, else 0.
  int ClampToStageX();
  bool IsOutOfRange() const;
  bool HitsBlock() const;
  void Draw(SD* target, bool frozen);
  // The sword strike's motion: in front of its owner, sweeping down.
  static void FollowOwner(Shot& strike, Actor& owner);

  bool IsWave() const {
    return Page.ShotMotion == kShotWaveUp || Page.ShotMotion == kShotWaveDown;
  }

  std::int32_t IsShot = 0;  // 0: a sword strike
  std::int32_t Life = 0;    // substeps left, for a shot with a range
  std::int32_t PassesBlocks = 0;
  CountedFlag CancelsAttacks;  // counted, as Active
  std::int32_t WideMargin = 0;   // a character's shot: dropped a screen further out
  std::int32_t MotionState = 0;  // a strike's age in substeps
  ShotHitList HitList;
  ActionPage Page;  // bytes 10-29 are the shot's own, the rest stays 0
  ShotPlace Place;
};

// A list of shots held by value.
class ShotList : public std::list<Shot> {
 public:
  ShotList() = default;
  // Stored shots point back at their list, so a list is moved, not copied.
  ShotList(const ShotList&) = delete;
  ShotList& operator=(const ShotList&) = delete;
  ShotList(ShotList&& other) noexcept;
  ShotList& operator=(ShotList&& other) noexcept;
  ~ShotList() = default;

  // Stores a copy of shot at the end, with an empty hit list, and registers
  // it in its faction's attack list.
  void Add(Shot shot);
  // Erases the stored shot at that address; the position after it, or end()
  // when no shot of this list has that address.
  iterator Remove(const Shot* shot);

 private:
  void Repoint();
};

// One faction's attacks: pointers to shots stored in the shot lists. Shots
// come in through ShotList::Add and go out through Remove; Register, Remove
// and clear are the only changes, and every change of every attack list is
// counted, so the hit rules can keep what they gathered from the lists until
// a list changes.
class AttackList : public std::list<Shot*> {
  using Base = std::list<Shot*>;

 public:
  AttackList() { ++changes_; }
  AttackList(const AttackList& other) : Base(other) { ++changes_; }
  AttackList(AttackList&& other) noexcept : Base(std::move(other)) { ++changes_; }
  AttackList& operator=(const AttackList& other) {
    ++changes_;
    Base::operator=(other);
    return *this;
  }
  AttackList& operator=(AttackList&& other) noexcept {
    ++changes_;
    Base::operator=(std::move(other));
    return *this;
  }
  ~AttackList() { ++changes_; }

  void Register(Shot& shot);
  // Takes the shot out; the position after it, or end() when it is not here.
  iterator Remove(const Shot* shot);
  void clear() noexcept {
    ++changes_;
    Base::clear();
  }

  // Changes of every attack list so far.
  static std::uint64_t Changes() { return changes_; }

  // The list's own changes, not counted, are closed.
  template <typename... A> void push_back(A&&...) = delete;
  template <typename... A> void push_front(A&&...) = delete;
  template <typename... A> void emplace_back(A&&...) = delete;
  template <typename... A> void emplace_front(A&&...) = delete;
  template <typename... A> void emplace(A&&...) = delete;
  template <typename... A> void insert(A&&...) = delete;
  template <typename... A> void erase(A&&...) = delete;
  template <typename... A> void pop_back(A&&...) = delete;
  template <typename... A> void pop_front(A&&...) = delete;
  template <typename... A> void splice(A&&...) = delete;
  template <typename... A> void remove(A&&...) = delete;
  template <typename... A> void remove_if(A&&...) = delete;
  template <typename... A> void unique(A&&...) = delete;
  template <typename... A> void merge(A&&...) = delete;
  template <typename... A> void sort(A&&...) = delete;
  template <typename... A> void reverse(A&&...) = delete;
  template <typename... A> void resize(A&&...) = delete;
  template <typename... A> void assign(A&&...) = delete;
  template <typename... A> void swap(A&&...) = delete;

 private:
  inline static std::uint64_t changes_ = 0;
};

// The shots' animations: 0 the sword strike, 1 a projectile.
extern const AnimTable ShotAnimSequences;

using ShotMotion = void (*)(Shot& shot, Actor& player);
// By page byte 14; a byte outside the table flies straight.
extern const ShotMotion ShotMotionHandlers[kShotMotions];
extern const ShotMotion SwordMotionHandler;

void EmptyHandler(Shot& shot, Actor& player);
void ShotMotionAimAtPlayer(Shot& shot, Actor& player);
void ShotMotionWaveUp(Shot& shot, Actor& player);
void ShotMotionWaveDown(Shot& shot, Actor& player);
void ShotMotionFall(Shot& shot, Actor& player);
