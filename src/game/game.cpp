/*
 * Names the scenes for the state dump, changes the scene and lengthens the move record. A scene
 * change is stored in the game and then told to its observers, while an appended entry is told to
 * no one here.
 */
#include "game/game.h"

namespace kalmiro {

std::string SceneName(Scene scene) {
    switch (scene) {
        case Scene::Start: return "Start";
        case Scene::MainMenu: return "MainMenu";
        case Scene::BlackNameEntry:
        case Scene::WhiteNameEntry:
        case Scene::TimeLimitEntry:
        case Scene::HandicapCountEntry: return "NewGameSetup";
        case Scene::BlackTurn: return "BlackTurn";
        case Scene::WhiteTurn: return "WhiteTurn";
        case Scene::BlackTakeBack: return "BlackTakeBack";
        case Scene::WhiteTakeBack: return "WhiteTakeBack";
        case Scene::LoseOnTime: return "LoseOnTime";
        case Scene::EndOfGameDialogue: return "EndOfGameDialogue";
        case Scene::BlackCounting: return "BlackCounting";
        case Scene::WhiteCounting: return "WhiteCounting";
        case Scene::SavePrompt: return "SavePrompt";
        case Scene::SaveRecord: return "SaveRecord";
        case Scene::FileFailure: return "FileFailure";
        case Scene::MenuReturn: return "MenuReturn";
        case Scene::LoadFileName:
        case Scene::Replay: return "LoadAndReplay";
        case Scene::QuitQuestion: return "QuitQuestion";
        case Scene::ExitProgram: return "ExitProgram";
    }
    return "";
}

void EnterScene(Game& game, Scene scene) {
    // Set before the telling, so that an observer reading the game's scene finds the new one.
    game.Scene = scene;
    Tell(game, told::SceneEntered{scene});
}

void AppendEntry(Game& game, float entry) {
    ++game.MoveCount;
    // Entries start at index 1, so the vector needs MoveCount + 1 places: the 501st entry meets a
    // starting size of 501 and grows it to 502.
    if (game.MoveCount >= static_cast<int>(game.MoveRecord.size())) game.MoveRecord.resize(game.MoveCount + 1, 0.0f);
    game.MoveRecord[game.MoveCount] = entry;
}

}  // namespace kalmiro
