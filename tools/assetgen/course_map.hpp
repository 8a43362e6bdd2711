#pragma once
// A built-in stage drawn as a map of letters, one string per row from the
// top, and its settings. Letters every map shares:
//
//   .  nothing                 #  grass ground        d  earth under it
//   =  brick                   H  stone               w  wooden ledge
//   M  metal                   |  pipe                c  cloud
//   ^  spikes (deadly)         ~  lava (deadly)       S  spring
//   >  conveyor to the right   <  conveyor to the left
//   ,  bush the player passes (behind the figures)
//   :  leaves the player passes (in front of the figures)
//   b  brick that is there while switch 1 is on
//   x  crystal that is there while switch 2 is on
//   o  coin (1 point)          g  gem (5 points)      *  the crown that clears
//   k  key: switch 1 on        K  key: switch 2 off
//   i  a sign: the next of the map's sign texts as a banner
//   P  the player
//
// Any other letter is one of the map's figures.
#include <filesystem>
#include <string>
#include <vector>

#include "stage/stage_model.hpp"

namespace assetgen {

struct MapFigure {
  char letter = 0;
  CharacterData character;
  // Carried, and left when the figure dies (Graphic 0: nothing).
  ItemData drop;
};

struct StageMap {
  const char* file = "";   // program path, "data\\..."
  int background = 0;
  int timeLimit = 300;
  int autoScrollX = 0;     // tenths of a pixel a frame
  std::uint32_t initialSwitches = 0;
  int playerLight = 0;     // the player's territory: darkness with a light around it
  std::vector<MapFigure> figures;
  std::vector<const char*> signs;
  // The width is the next power of two from 32 the longest row fits in;
  // shorter rows are padded with nothing.
  std::vector<std::string> rows;
};

// The stage's header and grid from the map; false with the reason when a
// letter is unknown, a size does not fit or the player is missing.
bool BuildStage(const StageMap& map, StageHeaderRec& header, CellVector& grid, std::string* why);
// Builds the stage and writes it into the program folder.
bool WriteStageMap(const std::filesystem::path& root, const StageMap& map);

// The stages of the built-in courses: three worlds of three stages and the
// hell stages, in order.
std::vector<StageMap> WorldOneMaps();
std::vector<StageMap> WorldTwoMaps();
std::vector<StageMap> WorldThreeMaps();
std::vector<StageMap> HellMaps();

}  // namespace assetgen
