/*
 * Runs the play state through one running 64-bit hash and returns its final value. Integers and
 * doubles are both turned into eight bytes first, so they share one path into the hash. The result
 * depends on the order of the calls, so adding, dropping or moving a field changes the fingerprint
 * of the same state. The scene is only read.
 */
#include "game/play/play_state_hash.hpp"

#include <bit>

#include "game/game_globals.hpp"
#include "game/play/play_scene.hpp"

namespace {

class Fnv1a64 {
 public:
  void Bytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
      // The xor comes before the multiplication, as FNV-1a requires; the unsigned product wraps
      // modulo 2^64.
      hash_ ^= p[i];
      hash_ *= 0x100000001b3ull;
    }
  }
  // Little-endian, whatever the host: the figure is the same everywhere.
  void Int(std::int64_t value) {
    unsigned char b[8];
    auto u = static_cast<std::uint64_t>(value);
    for (unsigned char& c : b) {
      c = static_cast<unsigned char>(u & 0xFF);
      u >>= 8;
    }
    Bytes(b, sizeof b);
  }
  // Comparing bits is stricter than comparing values: 0.0 and -0.0 are equal as numbers but hash
  // differently.
  void Double(double value) { Int(static_cast<std::int64_t>(std::bit_cast<std::uint64_t>(value))); }
  std::uint64_t Value() const { return hash_; }

 private:
  std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

void Place(Fnv1a64& h, const ObjectCore& o) {
  h.Int(o.Identity);
  h.Double(o.X);
  h.Double(o.Y);
}

void Figure(Fnv1a64& h, const Actor& a) {
  Place(h, a);
  h.Double(a.Vx);
  h.Double(a.Vy);
  h.Int(a.Hp);
  h.Int(a.Dead);
}

}  // namespace

std::uint64_t PlayStateHash(const PlayScene& scene) {
  Fnv1a64 h;
  h.Int(scene.Mode);
  h.Int(scene.TimeLeft);
  h.Int(scene.SwitchBits);
  h.Int(scene.Points);
  h.Double(scene.AxisX.Position);
  h.Double(scene.AxisY.Position);
  h.Int(CurrentReplay.Cursor);
  Figure(h, ThePlayer);
  // The size goes in before the elements, so the same objects divided differently between
  // neighbouring lists do not feed the same bytes.
  h.Int(static_cast<std::int64_t>(CharacterList.size()));
  for (const Character& c : CharacterList) Figure(h, c);
  h.Int(static_cast<std::int64_t>(ItemList.size()));
  for (const Item& item : ItemList) Place(h, item);
  const ShotList* lists[] = {&ThePlayer.Shots, &scene.EnemyShots};
  for (const ShotList* shots : lists) {
    h.Int(static_cast<std::int64_t>(shots->size()));
    for (const Shot& s : *shots) Place(h, s);
  }
  return h.Value();
}
