#pragma once
// Scene 2: a stage being played, whether of a world course, a hell stage, a
// user stage, a replay or a test play from the editor. It owns the play
// states, the frame with its physics substeps, the enemy shots, messages and
// banner, switches, points, the camera, the identity counters and the bodies
// and attacks of each faction. The grid and the objects it plays on are the
// game globals, rebuilt by SetStage.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/objects/character.hpp"
#include "game/objects/item.hpp"
#include "game/objects/player.hpp"
#include "game/objects/shot.hpp"
#include "game/play/camera.hpp"
#include "game/play/solid_index.hpp"
#include "stage/stage_model.hpp"

struct InputState;
struct PlayStatusRec;
struct SD;

enum PlayState {
  kStateFadeIn = 0,
  kStateStageIntro = 1,
  kStatePlaying = 2,
  kStateMessages = 3,
  kStatePaused = 4,
  kStateClearTally = 5,
  kStateClearScreen = 6,
  kStateGameOver = 7,
  kStateFadeOut = 8,
};
constexpr int kPlayStates = 9;

// Results of the rules that can end a frame.
constexpr int kGoOn = 0;
constexpr int kStageCleared = 1;
constexpr int kPlayerDies = 2;
constexpr int kShowMessage = 3;

constexpr int kFactions = 8;
// Objects are created only while their list holds at most this many.
constexpr std::size_t kObjectCap = 50000;

constexpr int kMessageBytes = 2048;

struct QueuedMessage {
  char Text[kMessageBytes] = {};
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::int32_t Graphic = 0;  // the banner's icon when the text is empty
};

// One faction's bodies: the player and characters, by address.
class BodyList : public std::vector<Actor*> {
 public:
  iterator Remove(const Actor* body);
};

// The 26 play surfaces, in the order they are made.
constexpr int kPlaySurfaceCount = 26;
extern const int PlaySurfaceIds[kPlaySurfaceCount];

class PlayScene {
 public:
  PlayScene();
  ~PlayScene();
  PlayScene(const PlayScene&) = delete;
  PlayScene& operator=(const PlayScene&) = delete;

  void Update();

  // play_scene.cpp
  void Enter();
  void PlayFrame();

  // play_session.cpp: the game, its lives and time, and the clean-up.
  void ClearObjects(int freeStage);
  void ResetGame();
  bool UseLife(PlayStatusRec* status);
  // True when the time ran out.
  bool TickTime(int change);
  // Scream, and the player is dead.
  void PlayerDies();
  QueuedMessage& MessageAt(int index);
  BodyList& BodyListAt(int faction);
  AttackList& AttackListAt(int faction);

  // play_screens.cpp: the states other than Playing.
  void FadeIn();
  void StageIntro();
  void ShowMessages();
  void PauseMenu();
  void StageClearTally();
  void StageClearScreen();
  void GameOverScreen();
  void FadeOutToScene();
  bool CheckPauseKey();

  // set_stage.cpp: false when the grid could not be made (nothing can be
  // played or drawn then).
  bool SetStage(StageHeaderRec& header, CellVector& grid, CharacterListRec& characters,
                ItemListRec& items);
  void CreateCharacter(CharacterListRec& list, int column, int row, int* nextIdentity,
                       const CharacterData& data, const Item* dropItem);

  // camera.cpp
  bool IsFlagActive(std::uint32_t mask) const { return mask == 0 || (mask & SwitchBits) != 0; }

  // player_input.cpp
  void ApplyPlayerInput(Player& player, InputState& input);
  void StartWalkAnimation(Player& player);
  void ApplyBlockEffect(Player& player);

  // block_collision.cpp: result 2 when the object dies.
  long long CellIndex(int column, int row) const;
  long long ProbeEdge(const Actor& object, int x0, int y0, int x1, int y1) const;
  long long ProbeFloorSpan(const Actor& object) const;
  long long ProbeCorners(int column0, int row0, int column1, int row1, int faction) const;
  int CollideBlocksX(Actor& object);
  int RecheckBlocksX(Actor& object);
  int CollideLeftEdge(Actor& object);
  int CollideRightEdge(Actor& object);
  int CollideBlocksY(Actor& object);
  int RecheckBlocksY(Actor& object);
  int CollideCeiling(Actor& object);
  int CollideFloor(Actor& object);
  void KeepInScreenX(Actor& object);
  int KeepInScreenY(Actor& object);
  bool IsBlockedAt(const Actor& object);

  // solid_characters.cpp
  int CollideSolidCharacters(Actor& object, CharacterListRec& list);
  void PushOutOfSolid(Actor& object, CharacterListRec& list, int axis);
  bool IsSolidFor(const Actor& object, const Character& c) const;
  bool OverlapsSolidCharacter(const Actor& object, int ignoredIdentity, CharacterListRec& list);
  bool TouchesSolidCharacter(const Actor& object, CharacterListRec& list);
  bool IsOnRiddenCharacter(const Actor& object);
  bool IsOnSolidCharacter(const Actor& object);
  bool IsCrushed(const Actor& object, const HitBox& entryBox);
  int RideCharacter(Actor& object, CharacterListRec& list);
  // The first character of CharacterList with that identity, or null.
  Character* CharacterWithIdentity(int identity);

  // item.cpp (the scene's item rules)
  int TouchItems(Player& player, ItemListRec& items);
  int ApplyItem(const Item* item);
  int KillCharacter(Character& c);
  int ApplyDropItem(Character& c);
  int CountMaxPoints(ItemListRec& items);

  // hits.cpp
  int ResolveHits(Player& player, CharacterListRec& characters);
  int KillObject(Actor& a);
  void LimitObjects(ShotList& playerShots, CharacterListRec& characters, ShotList& enemyShots);
  void AddStageScore();
  int AdvanceStage();
  void SaveHighScore();
  void ShowMessage(const char* text, int graphic, bool pause);

  // formations.cpp
  void SpawnCharacters(CharacterListRec& list, double x, double y, int templateIndex,
                       int ownerFacing, int direction, bool turn, int& identityCounter);
  void SpawnItem(ItemListRec& list, double x, double y, int templateIndex, int& identityCounter);

  // play_display.cpp
  void DrawPlay(int frozen, int playing);
  void DrawFrozen(int frozen, int playing);
  bool LoadPlaySurfaces(SD* slots, const int* ids, int count, int unused);
  void BuildLightMask(SD* overlay, SD* circle);
  // The figures, the field and the head-up display (play_display.cpp,
  // play_field_drawing.cpp, play_hud.cpp, play_surfaces.cpp).
  void DrawPlayer(int frozen);
  // True when the character's death animation has ended.
  bool DrawCharacter(Character& c, int frozen);
  void DrawPlayerStill(int frozen);
  void DrawCharacterStill(Character& c, int frozen);
  void DrawBackground(SD* target);
  void DrawBlocks(SD* target, int layer);
  void DrawMarkers(SD* target, CharacterListRec& list, int layer);
  void DrawHud(SD* target);
  void DrawTime(SD* target, int playing);
  void DrawBanner(SD* target, Player& player);
  void CyclePalette();

  int Mode = -1;  // the PlayState; -1 until the enter step has run
  int Step = 0;   // inside a state: 0 on its first call, then 1
  using StateFunction = void (PlayScene::*)();
  StateFunction States[kPlayStates];
  std::int32_t TimeLeft = 0;  // seconds; 601 no limit
  ShotList EnemyShots;
  std::int32_t StateFrames = 0;
  std::int32_t KeyLatch = 0;  // buttons are ignored until all are released
  std::vector<QueuedMessage> MessageQueue;
  QueuedMessage Banner;
  std::int32_t BannerFrames = 0;
  std::uint32_t SwitchBits = 0;
  std::uint32_t ActivationWord = 0;
  std::int32_t Points = 0;
  std::int32_t MaxPoints = 0;
  std::int32_t NextStage = 0;
  std::int32_t SavedState = 0;
  std::int32_t SavedStep = 0;
  ScrollAxis AxisX;
  ScrollAxis AxisY;
  std::int32_t SubstepIndex = 0;
  std::int32_t NextCharacterIdentity = 0;
  std::int32_t NextItemIdentity = 0;
  std::int32_t NextShotIdentity = 0;
  int MeasuredFps = 0;  // frames per second the loop measured, set every frame
  std::vector<BodyList> BodyLists;
  std::vector<AttackList> AttackLists;
  // A stage is set up to be played and drawn.
  bool StageReady = false;

  // Characters: the index the solid-character queries and the ride links go
  // through (off: plain scans of the list, which give the same results), and
  // a watcher called after every substep that ran to its end.
  bool UseSolidIndex = true;
  SolidCharacterIndex SolidIndex;
  void (*SubstepWatcher)(PlayScene& scene) = nullptr;

 private:
  // play_substeps.cpp: the steps of one frame; false when the frame ends.
  bool RunSubstep();
  void ApplyKeyLocks();
  void ApplyKeyLatch();
  bool ReplayInput();
  void AgeHitMemories();
  void ActivateObjects();
  void ClearContactsAndSaveBoxes();
  bool MoveSolidCharacters();
  bool MovePlayer();
  bool MoveOtherCharacters();
  bool MoveCharacters(bool solid);
  // One character's turn of a move pass; it moves on to the next position.
  // False when the frame ends; erased tells whether the character went.
  bool MoveCharacter(CharacterListRec::iterator& it, bool solid, bool& erased);
  std::vector<CharacterListRec::iterator> SolidPass;
  void MovePlayerShots();
  void MoveEnemyShots();
  void MoveShots(ShotList& shots, bool swordTest);
  // The play frame's answer to a rule's result; false when the frame ends.
  bool HandleResult(int result);
  // Takes a character out of its faction's body list and erases it.
  CharacterListRec::iterator EraseCharacter(CharacterListRec::iterator it);

  // set_stage.cpp
  bool MakePlayField(const StageHeaderRec& header);
  void CopyBlocks(const StageHeaderRec& header, CellVector& grid);
  void SetUpPlayer(const StageHeaderRec& header, CellVector& grid);
  void CentreCamera();
  void CreateStageObjects(const StageHeaderRec& header, CellVector& grid,
                          CharacterListRec& characters, ItemListRec& items);
  void LinkRiders(const StageHeaderRec& header, CellVector& grid, CharacterListRec& characters);
  void SetTransparency(CharacterListRec& characters);
  void EmptyFactionLists();
  void BuildFactionLists(CharacterListRec& characters);
  void ResetReplayLogs();

  // play_display.cpp
  void DrawItems(int frozen, bool byAppearance);
  void DrawCharacters(int frozen, bool frontLayer);
  void DrawShots(ShotList& shots, int frozen, bool skipStrikes);
  void DrawHint(bool replayHint);
  // play_surfaces.cpp: the last LoadPlaySurfaces failed on a file (its box
  // has been shown), not on a blank surface.
  bool SurfaceFileFailed = false;

  // play_scene.cpp
  bool StageHasPlayer() const;
  void PlayStageMusic();
  bool NoPlayerCell = false;  // the enter step found no player to play
};

// The live play scene, or null.
extern PlayScene* CurrentPlayScene;
