// The drawing primitives on the emulated devices beside SDL2's own surface
// blits doing the same work on surfaces of the same sizes: a 32 x 32
// colour-keyed blit, a full-screen opaque copy, a stretched and a mirrored
// blit, 1-pixel fills, 1,200 cells of bitmap text and a line of the main
// font. Ours run under Direct3D (first argument 1) and DirectDraw (0), at
// 32 bits in a window or 16 bits in full screen (second argument), on the
// platform fakes; SDL's at the same depth (XRGB8888 or RGB565 throughout).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/main_window.hpp"
#include "gfx/bitmap_list.hpp"
#include "gfx/bitmap_text.hpp"
#include "gfx/blit.hpp"
#include "gfx/display_setup.hpp"
#include "gfx/font.hpp"
#include "gfx/palette.hpp"
#include "gfx/surface.hpp"
#include "gfx/transmit.hpp"
#include "platform/bitmap.hpp"
#include "platform/fake/fakes.hpp"
#include "platform/fonts.hpp"
#include "platform/window.hpp"

namespace {

namespace fs = std::filesystem;

// Index 0 is magenta, the key colour the SDL sheets also set. No other index can look like it: i *
// 11 wrapped to 8 bits is 0 only for i = 0, and the few indices with a third value of 248 or more
// have a middle value of at least 11, so they stay distinct even in RGB565. The products wrap on
// purpose of the cast: i = 7 gives 259, stored as 3.
plat::RgbQuad Color(int i) {
  if (i == 0) return plat::RgbQuad{255, 0, 255, 0};
  return plat::RgbQuad{static_cast<std::uint8_t>(i * 37), static_cast<std::uint8_t>(i * 11),
                       static_cast<std::uint8_t>(255 - i), 0};
}

// An 8-bit picture in the bench palette: index(x, y) per pixel.
template <typename F>
void SaveSheet(const fs::path& path, int w, int h, F index) {
  // The rows are written in reverse because a DIB is stored bottom up: y = 0, the top of the
  // picture, goes to row h - 1. Callers can therefore give index(x, y) with y counted downwards,
  // as the SDL sheets do.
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

// One pixel in five is index 0, the key, so a keyed blit has to skip pixels in every row; the rest
// lie in 1 to 254. For example (1, 1) gives 1 + 10 = 11, and (2, 3) gives 0.
int Keyed(int x, int y) { return (x + y) % 5 == 0 ? 0 : 1 + (x * 7 + y * 3) % 254; }
// The same pattern without holes: index 0 never occurs, so the full-screen picture has no pixel in
// the key colour.
int Plain(int x, int y) { return 1 + (x * 7 + y * 3) % 254; }

plat::LResult Quiet(plat::Handle, std::uint32_t, plat::WParam, plat::LParam) { return 0; }

// The sheets every benchmark draws from, in a folder of their own.
const fs::path& Folder() {
  // Built on the first call only and then shared. The process id in the name keeps two runs at the
  // same time out of each other's files.
  static const fs::path dir = [] {
    fs::path p = fs::temp_directory_path() / ("kz_drawing_bench_" + std::to_string(::getpid()));
    fs::create_directories(p / "bmp");
    // The first eight rows are index 0; the sixteen below hold each index once, left to right and
    // downwards. Pixel (3, 9) is 16 * 1 + 3 = 19.
    SaveSheet(p / "bmp" / "Palette.bmp", 16, 24, [](int x, int y) { return y >= 8 ? 16 * (y - 8) + x : 0; });
    SaveSheet(p / "bmp" / "Keyed.bmp", 64, 64, Keyed);
    SaveSheet(p / "bmp" / "Screen.bmp", 640, 480, Plain);
    // 16 x 16 character cells of 16 pixels. The first column of each cell is the key and the rest
    // is one solid index taken from the cell number: cell 65, in column 1 of row 4, is filled with
    // 66. Cells 254 and 255 wrap round to 1 and 2, so no cell becomes transparent.
    SaveSheet(p / "bmp" / "Font.bmp", 256, 256, [](int x, int y) { return x % 16 == 0 ? 0 : 1 + (x / 16 + y / 16 * 16) % 254; });
    return p;
  }();
  return dir;
}

// One display with its sheets, made again when the back end changes.
struct Display {
  // -1 means that no display is up. Both Start and Stop test it, and bits counts only while it is
  // not -1.
  int direct3D = -1;
  int bits = 0;
  SD keyed, screen, font, mirror;

  void Start(int d3d, int depth) {
    // The benchmark library may call a benchmark function several times while it looks for an
    // iteration count; the repeated calls return here and keep the display they have.
    if (direct3D == d3d && bits == depth) return;
    Stop();
    // The sheet paths below are relative, so the working directory must be the bench folder before
    // the first of them is loaded. main puts the old directory back.
    fs::current_path(Folder());
    plat::fake::InstallFakes();
    plat::RegisterWindowClass("Morvala", Quiet);
    MainWindow = MainWindowLive = plat::CreateMainWindow("Morvala", "Game", 100, 100, 646, 506);
    const int windowed = depth == 32 ? 1 : 0;
    DDInit(d3d, MainWindow, 640, 480, depth, 0, windowed, 1, 60, 0, SurfaceSlots, BitmapList,
           kBitmapCount, 0);
    if (d3d) LinkDerivedSlots();
    DDLoadPaletteFromFile(BasePalette, "bmp\\Palette.bmp", 1);
    std::copy(std::begin(BasePalette), std::end(BasePalette), std::begin(ScreenPalette));
    DDSetTransmit("bmp\\Palette.bmp");
    DDCreateSurfaceFromFile(&keyed, "bmp\\Keyed.bmp", 1, depth, 0, 0, 0, 0, 0, 0, 0);
    DDCreateSurfaceFromFile(&screen, "bmp\\Screen.bmp", 0, depth, 0, 0, 0, 0, 0, 0, 0);
    DDCreateSurfaceFromFile(&font, "bmp\\Font.bmp", 1, depth, 0, 0, 0, 0, 0, 0, 0);
    // The mirrored sheet: an alias under Direct3D, a mirrored copy under DirectDraw.
    mirror.alias = d3d ? &keyed : nullptr;
    DDCreateSurfaceFromFile(&mirror, "bmp\\Keyed.bmp", 1, depth, 0, 0, d3d, 0, 32, 0, 0);
    if (DefaultFontDesc.fastMode == 2) DefaultFontDesc.fastMode = d3d ? 0 : 1;
    CreateFonts(&MainFont, &DefaultFontDesc, 1);
    // Recorded last, once everything above is made: these two values are what the next Start
    // compares.
    direct3D = d3d;
    bits = depth;
  }
  void Start(const benchmark::State& state) {
    Start(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  }
  // Does nothing when no display is up, so the first Start and main can both call it freely. The
  // surfaces are released before DDRelease takes down the display they were created for.
  void Stop() {
    if (direct3D < 0) return;
    ResetFontState();
    for (SD* sd : {&keyed, &screen, &font, &mirror}) DDReleaseSurface(sd);
    DDRelease();
    direct3D = -1;
  }
};

// One display for all the benchmarks. Its destructor releases nothing, so main has to call Stop.
Display& TheDisplay() {
  static Display d;
  return d;
}

// Direct3D and DirectDraw at 32 bits, then both at 16.
void BothBackEnds(benchmark::internal::Benchmark* b) {
  // The pairs arrive as range(0), the back end, and range(1), the depth. Each change of pair
  // rebuilds the display, but in Start, ahead of the timed loop.
  b->Args({1, 32})->Args({0, 32})->Args({1, 16})->Args({0, 16});
}

// The same pictures as SDL surfaces, in the back buffer's format: XRGB8888
// or RGB565, made once for each depth.
struct SdlSurfaces {
  SDL_Surface* back = nullptr;
  SDL_Surface* keyed = nullptr;
  SDL_Surface* mirrored = nullptr;
  SDL_Surface* screen = nullptr;
  SDL_Surface* font = nullptr;
  std::uint32_t format = SDL_PIXELFORMAT_XRGB8888;
  std::map<unsigned, SDL_Surface*> glyphs;
  plat::GdiFont* gdi = nullptr;

  // Maps through the format of back, so back must exist before the first call.
  std::uint32_t Pixel(std::uint8_t r, std::uint8_t g, std::uint8_t b) const {
    return SDL_MapRGB(back->format, r, g, b);
  }
  SDL_Surface* Blank(int w, int h) const { return SDL_CreateRGBSurfaceWithFormat(0, w, h, 0, format); }
  SDL_Surface* Make(int w, int h, int (*index)(int, int), bool key, bool mirror = false) const {
    SDL_Surface* s = Blank(w, h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // Mirrors inside each 32-pixel cell, not across the whole sheet: x = 0 reads column 31 and
        // x = 33 reads 32 + 31 - 1 = 62. A cell therefore keeps its place, and the mirrored blit
        // can use the same source rectangle as the plain one.
        int sx = mirror ? (x / 32) * 32 + 31 - x % 32 : x;
        plat::RgbQuad c = Color(index(sx, y));
        SDL_Rect dot{x, y, 1, 1};
        SDL_FillRect(s, &dot, Pixel(c.rgbRed, c.rgbGreen, c.rgbBlue));
      }
    }
    if (key) SDL_SetColorKey(s, SDL_TRUE, Pixel(255, 0, 255));
    return s;
  }
  explicit SdlSurfaces(int bits) : format(bits == 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_XRGB8888) {
    // Must come first: Make colours its pixels through Pixel, which reads back->format.
    back = Blank(640, 480);
    keyed = Make(64, 64, Keyed, true);
    mirrored = Make(64, 64, Keyed, true, true);
    screen = Make(640, 480, Plain, false);
    font = Make(256, 256, [](int x, int y) { return x % 16 == 0 ? 0 : 1 + (x / 16 + y / 16 * 16) % 254; }, true);
    gdi = plat::CreateFontA(16, 0, 0, 0, 400, 0, 0, 0, plat::SHIFTJIS_CHARSET, 0, 0, 0, 0, "ＭＳ ゴシック");
  }
  // A glyph as a keyed surface, made once, as a glyph cache over SDL keeps them.
  SDL_Surface* Glyph(unsigned code) {
    // The lookup is part of the timed work for every character; drawing the glyph happens only the
    // first time its code is met.
    auto it = glyphs.find(code);
    if (it != glyphs.end()) return it->second;
    const plat::Glyph& g = gdi->GlyphOf(code);
    // The surface is as wide as the glyph's advance, because the text loop moves on by the
    // surface's width. At least 1, so that a glyph with no advance still gets a surface with
    // pixels.
    SDL_Surface* s = Blank(std::max(g.advance, 1), gdi->CellHeight());
    SDL_FillRect(s, nullptr, Pixel(255, 0, 255));
    for (int y = 0; y < g.height; ++y) {
      for (int x = 0; x < g.width; ++x) {
        int px = g.left + x, py = g.top + y;
        // Ink that reaches outside the cell is dropped: with left = -1, column 0 of the glyph
        // would land on px = -1.
        if (!g.Covers(x, y) || px < 0 || py < 0 || px >= s->w || py >= s->h) continue;
        SDL_Rect dot{px, py, 1, 1};
        SDL_FillRect(s, &dot, Pixel(255, 255, 255));
      }
    }
    SDL_SetColorKey(s, SDL_TRUE, Pixel(255, 0, 255));
    glyphs[code] = s;
    return s;
  }
};

// Here range(0) is the depth, while for Display it is the back end. Both sets are made on the
// first call, whichever depth is asked for.
SdlSurfaces& Sdl(const benchmark::State& state) {
  static SdlSurfaces s32(32), s16(16);
  return state.range(0) == 16 ? s16 : s32;
}

void BothDepths(benchmark::internal::Benchmark* b) { b->Arg(32)->Arg(16); }

// ---- a 32 x 32 colour-keyed blit

void BM_KeyedBlit32(benchmark::State& state) {
  Display& d = TheDisplay();
  d.Start(state);
  int i = 0;
  for (auto _ : state) {
    // The steps of 37 and 13 scatter the targets, and the limits keep them whole: at most 599 + 32
    // = 631 across and 439 + 32 = 471 down, so nothing is clipped on the 640 x 480 screen.
    DDBlt(&BackBuffer, (i * 37) % 600, (i * 13) % 440, 32, 32, &d.keyed, 0, 0, 1);
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KeyedBlit32)->Apply(BothBackEnds);

void BM_Sdl_KeyedBlit32(benchmark::State& state) {
  SdlSurfaces& s = Sdl(state);
  int i = 0;
  for (auto _ : state) {
    // The rectangles are made anew each round because SDL_BlitSurface writes the clipped result
    // back into dst.
    SDL_Rect src{0, 0, 32, 32}, dst{(i * 37) % 600, (i * 13) % 440, 32, 32};
    SDL_BlitSurface(s.keyed, &src, s.back, &dst);
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Sdl_KeyedBlit32)->Apply(BothDepths);

// ---- a full-screen opaque copy

void BM_FullScreenCopy(benchmark::State& state) {
  Display& d = TheDisplay();
  d.Start(state);
  for (auto _ : state) DDBlt(&BackBuffer, 0, 0, 640, 480, &d.screen, 0, 0, 0);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FullScreenCopy)->Apply(BothBackEnds);

void BM_Sdl_FullScreenCopy(benchmark::State& state) {
  SdlSurfaces& s = Sdl(state);
  for (auto _ : state) SDL_BlitSurface(s.screen, nullptr, s.back, nullptr);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Sdl_FullScreenCopy)->Apply(BothDepths);

// ---- a keyed 32 x 32 cell stretched to 64 x 64

void BM_StretchBlit(benchmark::State& state) {
  Display& d = TheDisplay();
  d.Start(state);
  int i = 0;
  for (auto _ : state) {
    // The smaller limits allow for the 64-pixel target: at most 569 + 64 = 633 across and 409 + 64
    // = 473 down.
    DDBltStretch(&BackBuffer, (i * 37) % 570, (i * 13) % 410, 64, 64, &d.keyed, 0, 0, 32, 32, 1);
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StretchBlit)->Apply(BothBackEnds);

void BM_Sdl_StretchBlit(benchmark::State& state) {
  SdlSurfaces& s = Sdl(state);
  int i = 0;
  for (auto _ : state) {
    SDL_Rect src{0, 0, 32, 32}, dst{(i * 37) % 570, (i * 13) % 410, 64, 64};
    SDL_BlitScaled(s.keyed, &src, s.back, &dst);
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Sdl_StretchBlit)->Apply(BothDepths);

// ---- a keyed 32 x 32 cell mirrored (SDL blits from a mirrored copy, as
// DirectDraw does; Direct3D mirrors through the alias)

void BM_MirroredBlit(benchmark::State& state) {
  Display& d = TheDisplay();
  d.Start(state);
  int i = 0;
  for (auto _ : state) {
    DDBlt(&BackBuffer, (i * 37) % 600, (i * 13) % 440, 32, 32, &d.mirror, 0, 0, 1);
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MirroredBlit)->Apply(BothBackEnds);

void BM_Sdl_MirroredBlit(benchmark::State& state) {
  SdlSurfaces& s = Sdl(state);
  int i = 0;
  for (auto _ : state) {
    SDL_Rect src{0, 0, 32, 32}, dst{(i * 37) % 600, (i * 13) % 440, 32, 32};
    SDL_BlitSurface(s.mirrored, &src, s.back, &dst);
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Sdl_MirroredBlit)->Apply(BothDepths);

// ---- 1-pixel fills

void BM_PixelFill(benchmark::State& state) {
  Display& d = TheDisplay();
  d.Start(state);
  int i = 0;
  for (auto _ : state) {
    DDFillRect(&BackBuffer, (i * 37) % 640, (i * 13) % 480, 1, 1, static_cast<std::uint32_t>(1 + i % 254));
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PixelFill)->Apply(BothBackEnds);

void BM_Sdl_PixelFill(benchmark::State& state) {
  SdlSurfaces& s = Sdl(state);
  int i = 0;
  for (auto _ : state) {
    SDL_Rect r{(i * 37) % 640, (i * 13) % 480, 1, 1};
    SDL_FillRect(s.back, &r, static_cast<std::uint32_t>(i * 0x10101));
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Sdl_PixelFill)->Apply(BothDepths);

// ---- 1,200 cells of bitmap text: a screen of 40 x 30 cells of 16

std::string ScreenOfText() {
  std::string text;
  // The letters A to Z over and over, without line breaks; the SDL loop breaks the rows itself at
  // 40 columns.
  for (int i = 0; i < 1200; ++i) text += static_cast<char>(0x41 + i % 26);
  return text;
}

void BM_BitmapText1200(benchmark::State& state) {
  Display& d = TheDisplay();
  d.Start(state);
  const std::string text = ScreenOfText();
  for (auto _ : state) DrawBitmapText(&BackBuffer, 0, 0, 16, 16, &d.font, text.c_str());
  state.SetItemsProcessed(state.iterations() * 1200);
}
BENCHMARK(BM_BitmapText1200)->Apply(BothBackEnds);

void BM_Sdl_BitmapText1200(benchmark::State& state) {
  SdlSurfaces& s = Sdl(state);
  const std::string text = ScreenOfText();
  for (auto _ : state) {
    int i = 0;
    for (char c : text) {
      auto b = static_cast<unsigned char>(c);
      // The byte picks the source cell, the position the target: 'A' (65) is read from (16, 64),
      // and character 41 is drawn at (16, 16). The unsigned copy keeps bytes from 0x80 up from
      // giving negative cells.
      SDL_Rect src{(b % 16) * 16, (b / 16) * 16, 16, 16}, dst{(i % 40) * 16, (i / 40) * 16, 16, 16};
      SDL_BlitSurface(s.font, &src, s.back, &dst);
      ++i;
    }
  }
  state.SetItemsProcessed(state.iterations() * 1200);
}
BENCHMARK(BM_Sdl_BitmapText1200)->Apply(BothDepths);

// ---- a line of the main font (IPA Gothic through FreeType)

const char* const kLine = "アイテムを手に入れた！ Item 123";

void BM_MainFontText(benchmark::State& state) {
  TheDisplay().Start(state);
  for (auto _ : state) MainFont.DrawText(&BackBuffer, 10, 200, kLine, 0);
  state.SetItemsProcessed(state.iterations() * CountDisplayChars(kLine));
}
BENCHMARK(BM_MainFontText)->Apply(BothBackEnds);

void BM_Sdl_MainFontText(benchmark::State& state) {
  SdlSurfaces& s = Sdl(state);
  const int n = static_cast<int>(std::strlen(kLine));
  for (auto _ : state) {
    int x = 10;
    // Steps by bytes, not characters: a two-byte character moves at by 2, an ASCII one by 1. The
    // items counted below are display characters instead.
    for (int at = 0; at < n;) {
      plat::Cp932Char c = plat::NextCp932Char(kLine, n, at);
      at += c.bytes;
      SDL_Surface* g = s.Glyph(c.code);
      SDL_Rect dst{x, 200, g->w, g->h};
      SDL_BlitSurface(g, nullptr, s.back, &dst);
      x += g->w;
    }
  }
  state.SetItemsProcessed(state.iterations() * CountDisplayChars(kLine));
}
BENCHMARK(BM_Sdl_MainFontText)->Apply(BothDepths);

}  // namespace

int main(int argc, char** argv) {
  SDL_SetMainReady();
  benchmark::Initialize(&argc, argv);
  // An unknown option ends the run before any display or folder is made.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  fs::path old = fs::current_path();
  benchmark::RunSpecifiedBenchmarks();
  // The display must go while its statics and the platform fakes are still alive, hence here and
  // not at exit.
  TheDisplay().Stop();
  benchmark::Shutdown();
  // Leaves the bench folder, which Start made the working directory, before it is deleted.
  fs::current_path(old);
  std::error_code ec;
  // If no benchmark needed the folder, this call makes it and deletes it at once. With the error
  // code, a failed delete does not throw and the run still returns 0.
  fs::remove_all(Folder(), ec);
  return 0;
}
