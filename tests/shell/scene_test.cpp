// Where the program is: the scene each question sets, and the name the state dump gives it.

#include <gtest/gtest.h>

#include "support/support.h"

namespace kalmiro {
namespace {

TEST(Scenes, EachHasTheDumpsNameOfOld) {
    struct Case {
        Scene scene;
        const char* name;
    };
    // Names are not unique: the four set-up questions share "NewGameSetup", and LoadFileName and
    // Replay share "LoadAndReplay". A dump's name alone therefore can't tell which of these
    // questions is waiting.
    const Case cases[] = {
        {Scene::Start, "Start"},
        {Scene::MainMenu, "MainMenu"},
        {Scene::BlackNameEntry, "NewGameSetup"},
        {Scene::WhiteNameEntry, "NewGameSetup"},
        {Scene::TimeLimitEntry, "NewGameSetup"},
        {Scene::HandicapCountEntry, "NewGameSetup"},
        {Scene::BlackTurn, "BlackTurn"},
        {Scene::WhiteTurn, "WhiteTurn"},
        {Scene::BlackTakeBack, "BlackTakeBack"},
        {Scene::WhiteTakeBack, "WhiteTakeBack"},
        {Scene::LoseOnTime, "LoseOnTime"},
        {Scene::EndOfGameDialogue, "EndOfGameDialogue"},
        {Scene::BlackCounting, "BlackCounting"},
        {Scene::WhiteCounting, "WhiteCounting"},
        {Scene::SavePrompt, "SavePrompt"},
        {Scene::SaveRecord, "SaveRecord"},
        {Scene::FileFailure, "FileFailure"},
        {Scene::MenuReturn, "MenuReturn"},
        {Scene::LoadFileName, "LoadAndReplay"},
        {Scene::Replay, "LoadAndReplay"},
        {Scene::QuitQuestion, "QuitQuestion"},
        {Scene::ExitProgram, "ExitProgram"},
    };
    // Holds while the scenes are numbered from 0 and ExitProgram is the last: its number plus one
    // is then the count of scenes. A scene added before it without a row here stops the build.
    static_assert(std::size(cases) == static_cast<std::size_t>(Scene::ExitProgram) + 1, "every scene");
    for (const Case& c : cases) EXPECT_EQ(SceneName(c.scene), c.name) << static_cast<int>(c.scene);
}

// Each question of the set-up and of a load says what it asks, for an engine to answer it.
TEST(Scenes, SayWhatTheProgramAsks) {
    struct Case {
        const char* script;
        Scene scene;
    };
    // The run stops when its script is used up, so the scene left behind is that of the question
    // still waiting. An empty line is a valid time limit; a count of "1" is refused and leaves the
    // same question, while "4" goes on to White's turn.
    const Case cases[] = {
        {"", Scene::MainMenu},
        {"keys 1\n", Scene::BlackNameEntry},
        {"keys 1\nline \"KIM\"\n", Scene::WhiteNameEntry},
        {"keys 1\nline \"KIM\"\nline \"LEE\"\n", Scene::TimeLimitEntry},
        {"keys 2\nline \"KIM\"\nline \"LEE\"\nline \"\"\n", Scene::HandicapCountEntry},
        {"keys 2\nline \"KIM\"\nline \"LEE\"\nline \"\"\nline \"1\"\n", Scene::HandicapCountEntry},
        {"keys 2\nline \"KIM\"\nline \"LEE\"\nline \"\"\nline \"4\"\n", Scene::WhiteTurn},
        {"keys 3\n", Scene::LoadFileName},
        {"keys 3\nline \"no such file.gib\"\n", Scene::FileFailure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // Compares the scene itself rather than its name, which would be the same for every set-up
        // question.
        EXPECT_EQ(test::Play(c.script)->game.Scene, c.scene);
    }
}

}  // namespace
}  // namespace kalmiro
