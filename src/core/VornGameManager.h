#pragma once
// The maker framework's game manager: the stored level index and the four class-wide level events.

#include <string>

#include "platform/base/Event.h"
#include "platform/scene/Component.h"

namespace heave {

/// The level events carry no arguments: subscribers ask the manager for the level they need.
using GameEvents = Event<>;

/// Abstract scene component that persists the 0-based level index under "level" and raises the level
/// events. The game's own manager derives from it and decides what each level step means.
class VornGameManager : public Component {
public:
    /// True only in development runs (a developer's tooling sets it; the game never does). Only there
    /// does `ShouldSaveProgress` switch saving off; shipped builds always save.
    static inline bool IsDevelopmentBuild = false;

    static constexpr const char* LevelSaveString = "level";

    static inline GameEvents OnLevelInitialize;
    static inline GameEvents OnLevelStart;
    static inline GameEvents OnLevelFail;
    static inline GameEvents OnLevelComplete;

    /// Development switch: with `IsDevelopmentBuild` set, false keeps SaveLevel from writing.
    bool ShouldSaveProgress = true;

    virtual void OnLevelInitialized() = 0;
    virtual void OnLevelStarted() = 0;
    virtual void OnLevelCompleted() = 0;
    virtual void OnLevelFailed() = 0;

    /// Stores `targetLevel` as the level index and flushes the preference store.
    virtual void SaveLevel(int targetLevel);

    /// The stored index, read on every call (0 on a fresh install).
    int GetLevelIndex() const;
    /// The game level the player sees: index + 1.
    int GetLevel() const;
    /// "level_" + GetLevel().
    std::string GetLevelString() const;

    /// No lower bound: at index 0 this stores -1.
    void PreviousLevel();
    void RestartLevel();
    void SkipLevel();
    void JumpToLevel(int targetLevel);

    void LevelInitialized();
    void LevelStart();
    void LevelFail();
    void LevelComplete();

    /// Reads "ShouldSaveProgress" (bool).
    void Configure(const nlohmann::json& data) override;
};

}  // namespace heave
