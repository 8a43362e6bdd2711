#pragma once
// Who takes part in the hit rules, kept from one pass to the next: the active
// bodies of each faction and every attack, in list order. Most objects of a
// crowded stage are off screen, and looking at each of them in every pass
// (their flags sit in objects scattered over the heap) costs far more than
// the pairs that meet. The roster is made again only when a faction list has
// changed or an object has gained or lost its active or cancelling flag; the
// shots a pass removes itself are taken out of it in place.
//
// Only membership and order are kept: boxes, hit points and the dead flag
// change between passes and are read from the objects, as is the active flag
// of the members (one may have lost it since).
#include <cstdint>
#include <vector>

#include "game/play/play_scene.hpp"

class HitRoster {
 public:
  struct Body {
    Actor* actor;
    int position;  // in its body list
    bool figure;   // the player: it takes part even while not active
  };

  // Brings the roster in line with the scene's lists.
  void Refresh(PlayScene& scene, const Actor& player);

  // The faction's active characters and its figures, in list order.
  const std::vector<Body>& Bodies(int faction) const { return bodies_[faction]; }

  // Attacks are numbered by faction, then by place in their list.
  std::uint32_t AttackCount() const { return static_cast<std::uint32_t>(shots_.size()); }
  std::uint32_t FirstAttack(int faction) const { return first_[faction]; }
  Shot* AttackAt(std::uint32_t n) const { return shots_[n]; }
  int FactionOf(std::uint32_t n) const { return faction_[n]; }
  bool Cancels(std::uint32_t n) const { return cancels_[n] != 0; }
  // The faction's active attacks, and the cancelling attacks of all factions,
  // by number.
  const std::vector<std::uint32_t>& ActiveAttacks(int faction) const { return active_[faction]; }
  const std::vector<std::uint32_t>& Cancellers() const { return cancellers_; }

  // Whether anything the roster follows has changed since Refresh.
  bool Unchanged() const;
  // After a pass in which nothing else changed has taken these attacks out
  // of their lists: the roster drops them and stays in step.
  void Drop(const std::vector<std::uint32_t>& numbers);
  // Something else changed: the next Refresh makes the roster again.
  void Forget() { made_ = false; }

 private:
  bool Current(PlayScene& scene, const Actor& player) const;
  void Make(PlayScene& scene, const Actor& player);
  void Index();
  void Stamp();

  bool made_ = false;
  const PlayScene* scene_ = nullptr;
  const Actor* player_ = nullptr;
  std::uint64_t attackChanges_ = 0;
  std::uint64_t flagChanges_ = 0;
  std::vector<Actor*> bodyLists_[kFactions];  // the lists as they were made into the roster
  std::vector<Body> bodies_[kFactions];
  std::vector<Shot*> shots_;
  std::vector<std::uint8_t> faction_;
  std::vector<std::uint8_t> activeFlags_;
  std::vector<std::uint8_t> cancels_;
  std::uint32_t first_[kFactions + 1] = {};
  std::vector<std::uint32_t> active_[kFactions];
  std::vector<std::uint32_t> cancellers_;
  std::vector<std::uint8_t> dropped_;
};
