#pragma once
// Scene numbers and the globals through which scenes hand over to each other.
// A scene asks for another by number; only the program's shell constructs
// scenes.

enum SceneId { kSceneTitle = 0, kSceneSelect = 1, kScenePlay = 2, kSceneEditor = 3 };

extern int CurrentScene;    // the scene that runs
extern int NextScene;       // the scene a fade-out switches to
extern int SceneEntryKind;  // the scene the current one was entered from
// 0 while a scene's fade-out runs, else 1.
extern int SceneFadeIdle;
