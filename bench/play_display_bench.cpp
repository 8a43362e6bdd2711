// The play display on the emulated devices beside SDL2's own surface blits
// doing the same work: one whole play frame (DrawPlay) over a screen full of
// blocks on both layers, a 640 x 480 background and the head-up display,
// under Direct3D and DirectDraw at 32 bits and DirectDraw at 8; and the
// darkness overlay of a light range of 320 (1920 x 1600 with a disc of
// light). The full frame adds the figures of a busy stage and that
// darkness, at 16 bits too. Everything runs in a window on the platform
// fakes.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "core/bits.hpp"
#include "core/main_window.hpp"
#include "game/game_globals.hpp"
#include "game/play/play_scene.hpp"
#include "gfx/bitmap_list.hpp"
#include "gfx/blit.hpp"
#include "gfx/display_setup.hpp"
#include "gfx/font.hpp"
#include "gfx/palette.hpp"
#include "gfx/surface.hpp"
#include "gfx/transmit.hpp"
#include "platform/bitmap.hpp"
#include "platform/fake/fake_window.hpp"
#include "platform/fake/fakes.hpp"
#include "platform/window.hpp"
#include "stage/stage_globals.hpp"
#include "stage/stage_loading.hpp"
#include "stage/stage_ops.hpp"

namespace {

namespace fs = std::filesystem;

plat::RgbQuad Color(int i) {
  if (i == 0) return plat::RgbQuad{255, 0, 255, 0};
  return plat::RgbQuad{static_cast<std::uint8_t>(i * 37), static_cast<std::uint8_t>(i * 11),
                       static_cast<std::uint8_t>(255 - i), 0};
}

// Every fifth pixel of a sheet is keyed, as sprites have holes.
int Keyed(int x, int y) { return (x + y) % 5 == 0 ? 0 : 1 + (x * 7 + y * 3) % 254; }
int Plain(int x, int y) { return 1 + (x * 7 + y * 3) % 254; }

template <typename F>
void SaveSheet(const fs::path& path, int w, int h, F index) {
  plat::Bitmap bmp = plat::Bitmap::Make(w, h, 8);
  for (int i = 0; i < 256; ++i) bmp.colors[static_cast<std::size_t>(i)] = Color(i);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) bmp.DibRow(h - 1 - y)[x] = static_cast<std::uint8_t>(index(x, y));
  }
  std::vector<std::uint8_t> bytes = plat::EncodeBitmap(bmp);
  fs::create_directories(path.parent_path());
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

plat::LResult Quiet(plat::Handle, std::uint32_t, plat::WParam, plat::LParam) { return 0; }

// The program's sheets at their sizes, in a folder of their own.
const fs::path& Folder() {
  static const fs::path dir = [] {
    fs::path p =
        fs::temp_directory_path() / ("kz_play_display_bench_" + std::to_string(::getpid()));
    fs::path bmp = p / "bmp";
    SaveSheet(bmp / "Palette.bmp", 16, 24,
              [](int x, int y) { return y >= 8 ? 16 * (y - 8) + x : 0; });
    struct Sheet {
      const char* name;
      int w, h;
      bool keyed;
    };
    const Sheet sheets[] = {
        {"Font32", 512, 512, true},     {"Font16", 256, 256, true},
        {"Font10", 160, 160, true},     {"Block", 128, 416, true},
        {"Character1", 512, 416, true}, {"Character2", 512, 416, true},
        {"Character3", 512, 416, true}, {"Character4", 512, 416, true},
        {"Shot", 96, 480, true},        {"Item", 384, 416, true},
        {"Accessory", 512, 256, true},  {"Window", 640, 480, false},
        {"FontSP", 640, 352, true},     {"Back_Grass", 640, 480, false},
    };
    for (const Sheet& s : sheets) {
      if (s.keyed) {
        SaveSheet(bmp / (std::string(s.name) + ".bmp"), s.w, s.h, Keyed);
      } else {
        SaveSheet(bmp / (std::string(s.name) + ".bmp"), s.w, s.h, Plain);
      }
    }
    return p;
  }();
  return dir;
}

// A 64 x 40 stage whose every cell holds a block, the layers alternating
// like a chessboard; the camera on a cell boundary in the middle, so the
// screen shows 20 x 15 blocks, half on each layer. A busy one has, on the
// screen, a character in every third cell and an item in every fourth.
void BuildStage(bool busy) {
  StageHeaderRec& h = StageHeader;
  h = StageHeaderRec{};
  h.Width = 64;
  h.WidthPx = 64 * 32;
  h.WidthShift = BitIndex(64u);
  h.Height = 40;
  h.HeightPx = 40 * 32;
  h.TimeLimit = 120;
  h.ScrollMinX = h.ScrollMaxX = h.ScrollMinY = h.ScrollMaxY = -1;
  h.StageFrameRate = 60;
  h.Gravity = 0.4;
  SetHitCheckLevel(h, 10);
  StageGrid.assign(64u * 40u, StageCell{});
  for (int r = 0; r < 40; ++r) {
    for (int c = 0; c < 64; ++c) {
      BlockData& b = StageGrid[static_cast<std::size_t>(c + r * 64)].Block;
      b.Graphic = static_cast<std::int8_t>(1 + (c * 7 + r) % 51);
      b.Type = kBlockSolid;
      b.Layer = static_cast<std::int8_t>((c + r) % 2);
      b.ExemptFaction = -1;
    }
  }
  CharacterData& p = StageGrid[32 + 20 * 64].Character;
  p.Kind = CharacterPlayer;
  p.Graphic = 1;
  p.Enlarge = 1;
  p.HitPoints = 10;
  if (!busy) return;
  for (int r = 13; r < 27; ++r) {
    for (int c = 23; c < 42; ++c) {
      StageCell& cell = StageGrid[static_cast<std::size_t>(c + r * 64)];
      if (cell.Character.Kind == CharacterPlayer) continue;
      if ((c + 2 * r) % 3 == 0) {
        cell.Character.Kind = CharacterOther;
        cell.Character.Graphic = static_cast<std::int8_t>(1 + (c + r) % 40);
        cell.Character.Enlarge = 1;
        cell.Character.HitPoints = 5;
        cell.Character.Layer = static_cast<std::int8_t>(r % 2);
      }
      if ((c + r) % 4 == 1) cell.Item.Graphic = static_cast<std::int8_t>(1 + (c * 3 + r) % 40);
    }
  }
}

// One display with the play scene set up on it, made again when the mode
// changes.
struct PlayDisplay {
  int direct3D = -1;
  int bits = 0;
  bool busy = false;
  PlayScene* scene = nullptr;

  void Start(int d3d, int b, bool full = false) {
    if (direct3D == d3d && bits == b && busy == full) return;
    Stop();
    fs::current_path(Folder());
    plat::fake::InstallFakes();
    plat::RegisterWindowClass("Morvala", Quiet);
    plat::fake::Window().desktopBits = b;
    MainWindow = MainWindowLive = plat::CreateMainWindow("Morvala", "Game", 100, 100, 646, 506);
    DDInit(d3d, MainWindow, 640, 480, b, 0, 1, 1, 60, 0, SurfaceSlots, BitmapList, kBitmapCount, 0);
    if (d3d) LinkDerivedSlots();
    DDLoadPaletteFromFile(BasePalette, "bmp\\Palette.bmp", 1);
    std::copy(std::begin(BasePalette), std::end(BasePalette), std::begin(ScreenPalette));
    DDSetTransmit("bmp\\Palette.bmp");
    if (DefaultFontDesc.fastMode == 2) DefaultFontDesc.fastMode = d3d ? 0 : 1;
    CreateFonts(&MainFont, &DefaultFontDesc, 1);
    BuildStage(full);
    scene = new PlayScene();
    CurrentPlayScene = scene;
    if (!scene->LoadPlaySurfaces(SurfaceSlots, PlaySurfaceIds, kPlaySurfaceCount, 0)) {
      std::fprintf(stderr, "play sheets failed\n");
    }
    RebuildStageBackground(StageHeader);
    scene->SetStage(StageHeader, StageGrid, CharacterList, ItemList);
    scene->AxisX.Position = (scene->AxisX.Margin + 22) * 32;
    scene->AxisY.Position = (scene->AxisY.Margin + 12) * 32;
    scene->Mode = kStatePlaying;
    scene->StateFrames = 50;  // past the START picture
    if (full) {
      // The figures on the screen take part, and the player carries a light.
      for (Character& c : CharacterList) c.Active = c.IsOnScreen() ? 1 : 0;
      for (int i = 0; i < ItemCount(ItemList); ++i) {
        Item& item = ItemAt(ItemList, i);
        item.Active = item.IsOnScreen() ? 1 : 0;
      }
      ThePlayer.LightRange = 320;
      ThePlayer.LightType = 3;
      scene->BuildLightMask(&SurfaceSlots[31], &SurfaceSlots[32]);
    }
    direct3D = d3d;
    bits = b;
    busy = full;
  }
  void Stop() {
    if (direct3D < 0) return;
    delete scene;
    scene = nullptr;
    CurrentPlayScene = nullptr;
    ResetFontState();
    DDRelease();
    direct3D = -1;
  }
};

PlayDisplay& TheDisplay() {
  static PlayDisplay d;
  return d;
}

// ---- one play frame

void BM_DrawPlay(benchmark::State& state) {
  PlayDisplay& d = TheDisplay();
  d.Start(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    d.scene->DrawPlay(0, 1);
    EndSceneIfBegun();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawPlay)->Args({1, 32})->Args({0, 32})->Args({0, 8})->Unit(benchmark::kMicrosecond);

// ---- the full frame: the same with the figures of a busy stage and the
// darkness of a light range of 320

void BM_DrawPlayFull(benchmark::State& state) {
  PlayDisplay& d = TheDisplay();
  d.Start(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), true);
  for (auto _ : state) {
    d.scene->DrawPlay(0, 1);
    EndSceneIfBegun();
  }
  int characters = 0, items = 0;
  for (const Character& c : CharacterList) characters += c.Active != 0;
  for (int i = 0; i < ItemCount(ItemList); ++i) items += ItemAt(ItemList, i).Active != 0;
  state.counters["characters"] = characters;
  state.counters["items"] = items;
  state.counters["darkness"] = SurfaceSlots[31].width;  // 1920 when the overlay exists
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawPlayFull)
    ->Args({1, 32})
    ->Args({0, 32})
    ->Args({0, 8})
    ->Args({1, 16})
    ->Args({0, 16})
    ->Unit(benchmark::kMicrosecond);

// The same tiles through SDL: the background, 300 keyed blocks, the bar's
// window and frame, 36 keyed 16 x 16 cells of text and icons and three
// 32 x 32 digits of the time.
struct SdlField {
  SDL_Surface* back = nullptr;
  SDL_Surface* background = nullptr;
  SDL_Surface* blocks = nullptr;
  SDL_Surface* cells = nullptr;
  SDL_Surface* window = nullptr;

  static SDL_Surface* Make(int w, int h, int bits, int (*index)(int, int), bool key) {
    SDL_Surface* s = bits == 8
                         ? SDL_CreateRGBSurfaceWithFormat(0, w, h, 8, SDL_PIXELFORMAT_INDEX8)
                         : SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_XRGB8888);
    if (bits == 8) {
      SDL_Color colors[256];
      for (int i = 0; i < 256; ++i) {
        plat::RgbQuad c = Color(i);
        colors[i] = SDL_Color{c.rgbRed, c.rgbGreen, c.rgbBlue, 255};
      }
      SDL_SetPaletteColors(s->format->palette, colors, 0, 256);
    }
    for (int y = 0; y < h; ++y) {
      auto* row = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch;
      for (int x = 0; x < w; ++x) {
        const int i = index(x, y);
        if (bits == 8) {
          row[x] = static_cast<std::uint8_t>(i);
        } else {
          plat::RgbQuad c = Color(i);
          reinterpret_cast<std::uint32_t*>(row)[x] =
              static_cast<std::uint32_t>(c.rgbRed) << 16 | c.rgbGreen << 8 | c.rgbBlue;
        }
      }
    }
    if (key) SDL_SetColorKey(s, SDL_TRUE, bits == 8 ? 0 : 0xFF00FF);
    return s;
  }
  explicit SdlField(int bits) {
    back = Make(640, 480, bits, Plain, false);
    background = Make(640, 480, bits, Plain, false);
    blocks = Make(128, 416, bits, Keyed, true);
    cells = Make(256, 256, bits, Keyed, true);
    window = Make(640, 480, bits, Plain, false);
  }
};

SdlField& Sdl(int bits) {
  static SdlField s32(32);
  static SdlField s8(8);
  return bits == 8 ? s8 : s32;
}

void BM_Sdl_DrawPlay(benchmark::State& state) {
  SdlField& s = Sdl(static_cast<int>(state.range(0)));
  int frame = 0;
  for (auto _ : state) {
    SDL_BlitSurface(s.background, nullptr, s.back, nullptr);
    for (int layer = 0; layer < 2; ++layer) {
      for (int r = 0; r < 15; ++r) {
        for (int c = 0; c < 20; ++c) {
          if ((c + r) % 2 != layer) continue;
          const int g = 1 + (c * 7 + r + frame) % 51;
          SDL_Rect src{(g / 13) * 32, (g % 13) * 32, 32, 32}, dst{c * 32, r * 32, 32, 32};
          SDL_BlitSurface(s.blocks, &src, s.back, &dst);
        }
      }
    }
    SDL_Rect bar{0, 0, 638, 20}, barAt{1, 1, 638, 20};
    SDL_BlitSurface(s.window, &bar, s.back, &barAt);
    const SDL_Rect frameEdges[4] = {
        {0, 0, 640, 1}, {0, 21, 640, 1}, {0, 0, 1, 22}, {639, 0, 1, 22}};
    for (const SDL_Rect& e : frameEdges) SDL_FillRect(s.back, &e, 31);
    for (int i = 0; i < 36; ++i) {
      SDL_Rect src{(i % 16) * 16, (i / 16) * 16, 16, 16}, dst{8 + i * 17, 3, 16, 16};
      SDL_BlitSurface(s.cells, &src, s.back, &dst);
    }
    for (int i = 0; i < 3; ++i) {
      SDL_Rect src{i * 32, 64, 32, 32}, dst{272 + i * 32, 24, 32, 32};
      SDL_BlitSurface(s.cells, &src, s.back, &dst);
    }
    ++frame;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Sdl_DrawPlay)->Arg(32)->Arg(8)->Unit(benchmark::kMicrosecond);

// ---- the darkness overlay of a light range of 320

void BM_BuildLightMask320(benchmark::State& state) {
  PlayDisplay& d = TheDisplay();
  d.Start(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  ThePlayer.LightRange = 320;
  ThePlayer.LightType = 3;
  for (auto _ : state) {
    DDReleaseSurface(&SurfaceSlots[31]);
    DDReleaseSurface(&SurfaceSlots[32]);
    d.scene->BuildLightMask(&SurfaceSlots[31], &SurfaceSlots[32]);
    EndSceneIfBegun();
  }
  state.counters["width"] = SurfaceSlots[31].width;
  state.counters["height"] = SurfaceSlots[31].height;
  ResetBitmapList();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BuildLightMask320)
    ->Args({1, 32})
    ->Args({0, 32})
    ->Args({0, 8})
    ->Unit(benchmark::kMicrosecond);

// SDL: both surfaces made, filled, the disc copied row by row, and freed.
void BM_Sdl_BuildLightMask320(benchmark::State& state) {
  const int bits = static_cast<int>(state.range(0));
  const Uint32 format = bits == 8 ? SDL_PIXELFORMAT_INDEX8 : SDL_PIXELFORMAT_XRGB8888;
  const int r = 320;
  for (auto _ : state) {
    SDL_Surface* overlay =
        SDL_CreateRGBSurfaceWithFormat(0, 2 * r + 1280, 2 * r + 960, bits, format);
    SDL_Surface* circle = SDL_CreateRGBSurfaceWithFormat(0, 2 * r, 2 * r, bits, format);
    SDL_FillRect(overlay, nullptr, 16);
    SDL_FillRect(circle, nullptr, 0);
    const int cx = overlay->w / 2, cy = overlay->h / 2;
    for (int i = r - 1; i >= -r; --i) {
      const int s = static_cast<int>(std::sqrt(static_cast<double>(r * r - i * i)));
      const int half = s == r ? s - 1 : s;
      if (half <= 0) continue;
      SDL_Rect src{r - half, r + i, 2 * half, 1}, dst{cx - half, cy + i, 2 * half, 1};
      SDL_BlitSurface(circle, &src, overlay, &dst);
    }
    SDL_FreeSurface(circle);
    SDL_FreeSurface(overlay);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Sdl_BuildLightMask320)->Arg(32)->Arg(8)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  SDL_SetMainReady();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  fs::path old = fs::current_path();
  benchmark::RunSpecifiedBenchmarks();
  TheDisplay().Stop();
  benchmark::Shutdown();
  fs::current_path(old);
  std::error_code ec;
  fs::remove_all(Folder(), ec);
  return 0;
}
