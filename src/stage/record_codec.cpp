/*
 * Converts stage records between structs and fixed little-endian byte layouts. Each public
 * function wraps the caller's buffer in a Writer or Reader and hands it, with the record, to a
 * Visit template that lists the fields with their byte offsets; the cursor's type alone decides
 * the direction. Characters and items reach their action pages through a second cursor of the same
 * type, placed inside the parent's buffer. Buffer lengths are not checked here, so the caller must
 * supply the record's full size.
 */
#include "stage/record_codec.hpp"

#include <cstring>
#include <type_traits>

namespace {

// One list of (offset, field) per record, walked by a writer to encode and by
// a reader to decode, so the two directions cannot disagree.

class Writer {
 public:
  // Borrows the buffer. A byte that no Visit function lists keeps whatever the buffer held before,
  // which is why the unused ranges are listed as fields too.
  explicit Writer(std::uint8_t* out) : out_(out) {}

  template <class T>
  void Field(std::size_t offset, const T& value) {
    if constexpr (std::is_same_v<T, double>) {
      // The double travels as its 64-bit pattern, so the round trip is exact and the byte order
      // comes from PutLittle, not from the machine.
      std::uint64_t bits;
      std::memcpy(&bits, &value, sizeof bits);
      PutLittle(offset, bits, 8);
    } else {
      static_assert(std::is_integral_v<T>);
      // Going through the unsigned type of the same width keeps the bit pattern: an 8-bit -1 is
      // written as the single byte 0xFF.
      PutLittle(offset, static_cast<std::uint64_t>(static_cast<std::make_unsigned_t<T>>(value)),
                sizeof(T));
    }
  }
  // Arrays pick this overload because it is the more specialised one. They are copied without byte
  // ordering, so only one-byte elements are allowed.
  template <class T, std::size_t N>
  void Field(std::size_t offset, const T (&values)[N]) {
    static_assert(sizeof(T) == 1);
    std::memcpy(out_ + offset, values, N);
  }
  void Zero(std::size_t offset, std::size_t size) { std::memset(out_ + offset, 0, size); }
  std::uint8_t* At(std::size_t offset) { return out_ + offset; }

 private:
  void PutLittle(std::size_t offset, std::uint64_t v, std::size_t size) {
    // Lowest byte first: 0x1234 with size 2 becomes 0x34, then 0x12.
    for (std::size_t i = 0; i < size; ++i) out_[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
  std::uint8_t* out_;
};

class Reader {
 public:
  explicit Reader(const std::uint8_t* in) : in_(in) {}

  template <class T>
  void Field(std::size_t offset, T& value) {
    if constexpr (std::is_same_v<T, double>) {
      std::uint64_t bits = GetLittle(offset, 8);
      std::memcpy(&value, &bits, sizeof value);
    } else {
      static_assert(std::is_integral_v<T>);
      // The unsigned step restores the sign at the field's own width: byte 0xFF becomes 255, then
      // -1 for a signed 8-bit field.
      value = static_cast<T>(static_cast<std::make_unsigned_t<T>>(GetLittle(offset, sizeof(T))));
    }
  }
  template <class T, std::size_t N>
  void Field(std::size_t offset, T (&values)[N]) {
    static_assert(sizeof(T) == 1);
    std::memcpy(values, in_ + offset, N);
  }
  // Keeps the interface equal to Writer's. Decoding skips the range and leaves the struct alone.
  void Zero(std::size_t, std::size_t) {}
  const std::uint8_t* At(std::size_t offset) { return in_ + offset; }

 private:
  std::uint64_t GetLittle(std::size_t offset, std::size_t size) const {
    std::uint64_t v = 0;
    // Each byte is widened to 64 bits before the shift; as a plain int, shifts of 32 and more
    // would be undefined.
    for (std::size_t i = 0; i < size; ++i) v |= std::uint64_t{in_[offset + i]} << (8 * i);
    return v;
  }
  const std::uint8_t* in_;
};

// H is deduced as const when encoding and as mutable when decoding, so one body serves both. The
// other Visit templates rely on the same deduction.
template <class H, class C>
void VisitHeader(H& h, C& c) {
  c.Field(0, h.Background);
  c.Field(4, h.WidthPx);
  c.Field(8, h.Width);
  c.Field(12, h.WidthShift);
  c.Field(16, h.HeightPx);
  c.Field(20, h.Height);
  c.Field(24, h.TimeLimit);
  c.Field(28, h.InitialSwitches);
  c.Field(32, h.AutoScrollX);
  c.Field(36, h.AutoScrollY);
  // The next field starts at 300, which leaves 260 bytes here. They are copied raw, so decoding
  // adds no terminator.
  c.Field(40, h.BgmPath);
  c.Field(300, h.Unused300);
  c.Field(304, h.Gravity);
  c.Field(312, h.StageFrameRate);
  c.Field(316, h.HitCheckLevel);
  c.Field(320, h.Substeps);
  c.Field(324, h.Unused324);
  c.Field(328, h.SubstepsF);
  c.Field(336, h.SubstepsSquared);
  c.Field(344, h.SpeedLimit);
  c.Field(352, h.GravityPerSubstep);
  c.Field(360, h.SpeedLimitPerSubstep);
  c.Field(368, h.FallCounterLimit);
  c.Field(372, h.ContactCooldown);
  c.Field(376, h.ScrollMinX);
  c.Field(380, h.ScrollMaxX);
  c.Field(384, h.ScrollMinY);
  c.Field(388, h.ScrollMaxY);
  c.Field(392, h.Unused392);
}

// Offsets count from the start of the page, not of the part that holds it.
template <class P, class C>
void VisitPage(P& p, C& c) {
  c.Field(0, p.Type);
  c.Field(1, p.UseKey);
  c.Field(2, p.Territory);
  c.Field(3, p.Timing);
  c.Field(4, p.Interval);
  c.Field(5, p.Duration);
  c.Field(6, p.HitPointCost);
  c.Field(7, p.Unused7);
  c.Field(10, p.Graphic);
  c.Field(11, p.Enlarge);
  c.Field(12, p.Damage);
  c.Field(13, p.Impact);
  c.Field(14, p.ShotMotion);
  c.Field(15, p.Penetration);
  c.Field(16, p.Speed);
  c.Field(17, p.Count);
  c.Field(18, p.Formation);
  c.Field(19, p.FormationInfo);
  c.Field(20, p.Direction);
  c.Field(21, p.CloneCount);
  c.Field(22, p.CloneSpeed);
  c.Field(23, p.Unused23);
  c.Field(25, p.MaxSpeed);
  c.Field(26, p.Faction);
  c.Field(27, p.AcquiredItem);
  c.Field(28, p.CharacterPenetration);
  c.Field(29, p.FlightDistance);
}

template <class B, class C>
void VisitBlock(B& b, C& c) {
  c.Field(0, b.Graphic);
  c.Field(1, b.AppearSwitch);
  c.Field(2, b.Type);
  c.Field(3, b.ExemptFaction);
  c.Field(4, b.Transparent);
  c.Field(5, b.Layer);
  c.Field(6, b.Action);
  c.Field(7, b.ActionValue);
  c.Field(8, b.SwitchMask);
  c.Field(12, b.Unused12);
}

template <class P, class C>
void VisitPages(P (&pages)[kPagesPerPart], std::size_t first, C& c) {
  for (int i = 0; i < kPagesPerPart; ++i) {
    // Page i starts at first + kActionPageBytes * i. A character's pages begin at the odd offset
    // 33, which works because the cursors go byte by byte and need no alignment.
    C sub(c.At(first + kActionPageBytes * i));
    VisitPage(pages[i], sub);
  }
}

// Kept apart from the pages so that DecodeCharacterHead can read the head alone.
template <class K, class C>
void VisitCharacterHead(K& k, C& c) {
  c.Field(0, k.Kind);
  c.Field(1, k.Graphic);
  c.Field(2, k.Facing);
  c.Field(3, k.AppearSwitch);
  c.Field(4, k.Group);
  c.Field(5, k.BlockLike);
  c.Field(6, k.Enlarge);
  c.Field(7, k.Transparent);
  c.Field(8, k.Layer);
  c.Field(9, k.HitPoints);
  c.Field(10, k.Damage);
  c.Field(11, k.Territory);
  c.Field(12, k.MovePattern);
  c.Field(13, k.Flight);
  c.Field(14, k.Speed);
  c.Field(15, k.SubSpeed);
  c.Field(16, k.MoveRange);
  c.Field(17, k.Unused17);
  c.Field(18, k.CloneCount);
  c.Field(19, k.CloneSpeed);
  c.Field(20, k.CloneRange);
  c.Field(21, k.InertiaType);
  c.Field(22, k.Friction);
  c.Field(23, k.MaxSpeed);
  c.Field(24, k.Faction);
  c.Field(25, k.Unused25);
  c.Field(26, k.Impact);
  c.Field(27, k.Unused27);
}

template <class K, class C>
void VisitCharacter(K& k, C& c) {
  VisitCharacterHead(k, c);
  VisitPages(k.Pages, 33, c);
}

template <class I, class C>
void VisitItemHead(I& i, C& c) {
  c.Field(0, i.Graphic);
  c.Field(1, i.AppearSwitch);
  c.Field(2, i.TouchKind);
  c.Field(3, i.Transparent);
  c.Field(4, i.StageClear);
  c.Field(5, i.Score);
  c.Field(6, i.SwitchOperation);
  c.Field(7, i.SwitchNumber);
  c.Field(8, i.TimeChange);
  c.Field(9, i.WarpX);
  c.Field(10, i.WarpY);
  c.Field(11, i.Enlarge);
  c.Field(12, i.HitPointChange);
  c.Field(13, i.Flight);
  c.Field(14, i.Speed);
  c.Field(15, i.ScrollX);
  c.Field(16, i.TextLength);
  c.Zero(20, 4);  // the text reference means nothing outside this process
  c.Field(24, i.Pause);
  c.Field(25, i.Sound);
  c.Field(26, i.Damage);
  c.Field(27, i.Impact);
  c.Field(28, i.InertiaType);
  c.Field(29, i.MaxSpeed);
  c.Field(30, i.ScrollY);
  c.Field(31, i.Unused31);
}

template <class I, class C>
void VisitItem(I& i, C& c) {
  VisitItemHead(i, c);
  VisitPages(i.Pages, 34, c);
  // The pages start at 34 and must end by 394, so a change to the page size or page count moves
  // this offset as well.
  c.Field(394, i.Unused394);
}

}  // namespace

void EncodeStageHeader(const StageHeaderRec& header, std::uint8_t* out) {
  Writer w(out);
  VisitHeader(header, w);
}

void DecodeStageHeader(const std::uint8_t* in, StageHeaderRec& header) {
  Reader r(in);
  VisitHeader(header, r);
}

void EncodeBlockData(const BlockData& block, std::uint8_t* out) {
  Writer w(out);
  VisitBlock(block, w);
}

void DecodeBlockData(const std::uint8_t* in, BlockData& block) {
  Reader r(in);
  VisitBlock(block, r);
}

void EncodeCharacterData(const CharacterData& character, std::uint8_t* out) {
  Writer w(out);
  VisitCharacter(character, w);
}

void DecodeCharacterData(const std::uint8_t* in, CharacterData& character) {
  Reader r(in);
  VisitCharacter(character, r);
}

void EncodeItemData(const ItemData& item, std::uint8_t* out) {
  Writer w(out);
  VisitItem(item, w);
}

void DecodeItemData(const std::uint8_t* in, ItemData& item) {
  Reader r(in);
  VisitItem(item, r);
  // The visit skips the text reference, so without this a reused item would keep its previous text
  // beside the newly read TextLength.
  item.Text.Reset();
}

void DecodeCharacterHead(const std::uint8_t* in, CharacterData& character) {
  Reader r(in);
  VisitCharacterHead(character, r);
}

void DecodeItemHead(const std::uint8_t* in, ItemData& item) {
  Reader r(in);
  VisitItemHead(item, r);
  // The head visit stops before these bytes. Clearing them keeps an earlier item's values from
  // being encoded later.
  std::memset(item.Unused394, 0, sizeof item.Unused394);
}

// Uses the same VisitPage as the embedded pages, so a page on its own has the same bytes as one
// inside a character or item.
void EncodeActionPage(const ActionPage& page, std::uint8_t* out) {
  Writer w(out);
  VisitPage(page, w);
}

void DecodeActionPage(const std::uint8_t* in, ActionPage& page) {
  Reader r(in);
  VisitPage(page, r);
}
