/*
 * Opens the sound device, loads one buffer group per effect from the wave table, and plays and
 * sets the volume of those groups. DS_Init has to succeed first, because SoundDeviceMade gates
 * loading and playing: without a device the loaders report success and leave the groups empty, so
 * the program runs on in silence. Loading goes from the table through DSCreateBufferGropeFromFile
 * to the wave reader and on to the platform's buffers. Playing takes the buffer at the group's
 * Next and moves Next on.
 */
#include "core/sound.hpp"

#include <algorithm>
#include <cstdio>

#include "core/input.hpp"
#include "core/logs.hpp"
#include "core/wave_file.hpp"

SoundGroup SoundGroups[kSoundCount];

// Rows are in SoundId order, because GroupOf uses the id as an index: SoundId::Jump is 7, and row
// 7 is the jump wave. A row put in or moved needs the same change in the enum.
const WaveTableRow WaveTable[kSoundCount] = {
    {"wave\\カーソル移動.wav", 1, 0}, {"wave\\決定.wav", 1, 0},
    {"wave\\キャンセル.wav", 1, 0},  {"wave\\エラー.wav", 1, 0},
    {"wave\\クリア.wav", 1, 0},      {"wave\\カウント.wav", 1, 0},
    {"wave\\ソード.wav", 1, 0},      {"wave\\ジャンプ.wav", 1, 0},
    {"wave\\悲鳴.wav", 1, 0},        {"wave\\ダメージ.wav", 1, 0},
    {"wave\\死.wav", 1, 0},          {"wave\\ショット.wav", 1, 0},
    {"wave\\火.wav", 1, 0},          {"wave\\光.wav", 1, 0},
    {"wave\\風.wav", 1, 0},          {"wave\\雷.wav", 1, 0},
    {"wave\\闇.wav", 1, 0},          {"wave\\透明化.wav", 1, 0},
    {"wave\\雄叫び.wav", 1, 0},      {"wave\\アップ.wav", 1, 0},
    {"wave\\アップ2.wav", 1, 0},     {"wave\\ダウン.wav", 1, 0},
    {"wave\\ダウン2.wav", 1, 0},     {"wave\\回復.wav", 1, 0},
    {"wave\\ジェム.wav", 1, 0},      {"wave\\ジェム2.wav", 1, 0},
    {"wave\\スイッチ.wav", 1, 0},    {"wave\\メッセージ.wav", 1, 0},
    {"wave\\装備.wav", 1, 0},        {"wave\\装備2.wav", 1, 0},
    {"wave\\スクロール.wav", 1, 0},
};

namespace {

// Whether DS_Init made the device; every other call is silent without it.
bool SoundDeviceMade = false;

// Duplicates go first, from the last down to index 1, and buffer 0, whose data they share, goes
// last. The group is then reset, so its Count of 0 makes ValidBuffer refuse it.
void ReleaseGroup(SoundGroup* group) {
  for (std::size_t i = group->Buffers.size(); i-- > 1;) plat::ReleaseSoundBuffer(group->Buffers[i]);
  if (!group->Buffers.empty()) plat::ReleaseSoundBuffer(group->Buffers[0]);
  *group = SoundGroup{};
}

bool ValidBuffer(const SoundGroup* group, int index) {
  return index >= 0 && index < group->Count &&
         static_cast<std::size_t>(index) < group->Buffers.size();
}

}  // namespace

// The window and format arguments are ignored. A silent output still counts as success; only a
// device that will not open gives false.
bool DS_Init(plat::Handle, int, int, int) {
  if (!plat::OpenSoundDevice()) {
    DebugLog("DIRECTSOUNDCREATE_ERR!");
    return false;
  }
  SoundDeviceMade = true;
  if (plat::SoundOutputIsSilent()) ReportF("Sound : no audio output, playing silent");
  return true;
}

// Buffers are released while the device is still open. Clearing the flag makes a second call do
// nothing.
void DS_Release() {
  if (!SoundDeviceMade) return;
  for (SoundGroup& g : SoundGroups) {
    if (!g.Buffers.empty()) ReleaseGroup(&g);
  }
  plat::CloseSoundDevice();
  SoundDeviceMade = false;
}

// Both arrays need kSoundCount elements. Groups that already hold buffers are skipped, so a call
// after a failure resumes with the empty ones; those made before the failure are kept.
int DSCreateBufferGroup(SoundGroup* groups, const WaveTableRow* table) {
  if (!SoundDeviceMade) return 1;
  for (int i = 0; i < kSoundCount; ++i) {
    if (!groups[i].Buffers.empty()) continue;
    if (!DSCreateBufferGropeFromFile(&groups[i], table[i].Path, table[i].Copies, table[i].Volume)) {
      DebugLog("DSCreateBufferGropeFromFile失敗！");
      return 0;
    }
  }
  return 1;
}

bool DSCreateBufferGropeFromFile(SoundGroup* group, const char* path, int copies, int volume) {
  if (!SoundDeviceMade) return true;
  // The old contents go before loading starts, so a failure below leaves the group empty, not with
  // its former sound.
  ReleaseGroup(group);
  // A group holds at least the buffer with the data.
  if (copies < 1) {
    DebugLogF("%sのメモリ確保失敗！", path);
    return false;
  }
  std::vector<plat::SoundBuffer> buffers(static_cast<std::size_t>(copies), 0);
  if (!CreateBufferFromWave(&buffers[0], path)) return false;
  for (int i = 1; i < copies; ++i) {
    if (!DuplicateGroupBuffer(&buffers[static_cast<std::size_t>(i)], buffers[0])) {
      DebugLogF("%sのメモリ共用バッファの生成失敗！", path);
      // Entries not yet made are still 0 and are skipped: with 3 copies and a failure at index 1,
      // only buffer 0 is released.
      for (plat::SoundBuffer b : buffers) {
        if (b) plat::ReleaseSoundBuffer(b);
      }
      return false;
    }
  }
  group->Buffers = std::move(buffers);
  group->Count = copies;
  group->Next = 0;
  std::snprintf(group->Name, sizeof group->Name, "%s", path);
  // This runs after Buffers and Count are set, since SetSoundVolume checks the index against both.
  if (volume != 0) {
    for (int i = 0; i < copies; ++i) SetSoundVolume(group, i, volume, 0);
  }
  return true;
}

bool CreateBufferFromWave(plat::SoundBuffer* out, const char* path) {
  WaveData wave;
  if (!LoadWaveFile(path, &wave)) {
    DebugLogF("%s読み込み失敗！", path);
    return false;
  }
  plat::SoundBuffer b = plat::CreateSoundBuffer(wave.Format, wave.Data.data(), wave.Size);
  FreeWaveData(&wave);
  if (b == 0) {
    DebugLogF("%s生成失敗！", path);
    return false;
  }
  *out = b;
  return true;
}

bool DuplicateGroupBuffer(plat::SoundBuffer* out, plat::SoundBuffer source) {
  plat::SoundBuffer b = plat::DuplicateSoundBuffer(source);
  if (b == 0) return false;
  *out = b;
  return true;
}

// Buffers take turns: with a Count of 3 the plays use 0, 1, 2, 0. With one buffer, as in the
// table's rows, a new play cuts off the running one and starts it again.
void PlaySoundGroup(SoundGroup* group, int flags) {
  if (!SoundDeviceMade || !group || !ValidBuffer(group, group->Next)) return;
  plat::SoundBuffer b = group->Buffers[static_cast<std::size_t>(group->Next)];
  plat::StopSoundBuffer(b);
  plat::SetSoundBufferPosition(b, 0);
  plat::PlaySoundBuffer(b, (flags & kPlayLooping) != 0);
  if (++group->Next >= group->Count) group->Next = 0;
}

// A relative of 1 adds to the buffer's present volume: -500 with a volume of -300 asks for -800
// before the clamp. Any other value sets the volume outright. The result is the clamped volume, or
// 0 when there is no such buffer.
int SetSoundVolume(SoundGroup* group, int index, int volume, int relative) {
  if (!SoundDeviceMade || !group || !ValidBuffer(group, index)) return 0;
  plat::SoundBuffer b = group->Buffers[static_cast<std::size_t>(index)];
  if (relative == 1) {
    int current = 0;
    plat::GetSoundBufferVolume(b, &current);
    volume += current;
  }
  volume = std::clamp(volume, plat::kSoundVolumeSilent, plat::kSoundVolumeFull);
  plat::SetSoundBufferVolume(b, volume);
  return volume;
}

// A result of 0 means either full volume or no such buffer.
int GetSoundVolume(const SoundGroup* group, int index) {
  if (!SoundDeviceMade || !group || !ValidBuffer(group, index)) return 0;
  int volume = 0;
  plat::GetSoundBufferVolume(group->Buffers[static_cast<std::size_t>(index)], &volume);
  return volume;
}

void PlayCursorMoveSound(const InputState* input, int axes, SoundGroup* group) {
  if ((axes & 1) && (input->Directions & (kDirLeft | kDirRight))) PlaySoundGroup(group, kPlayOnce);
  if ((axes & 2) && (input->Directions & (kDirUp | kDirDown))) PlaySoundGroup(group, kPlayOnce);
}

void ResetSoundState() {
  for (SoundGroup& g : SoundGroups) g = SoundGroup{};
  SoundDeviceMade = false;
}
