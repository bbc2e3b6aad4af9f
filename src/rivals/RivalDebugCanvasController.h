#pragma once
// The small panel over a squad that shows its tuning while the debugger is on: the squad's power (and
// the rival's normaliser), the incremental power, the speed, the AI level and the moves the rival has
// left. The squads fill it whether it is shown or not; the view draws it in the world over the squad.

#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "rivals/RivalRemoteSerializable.h"

namespace heave {

class RivalDebugCanvasController : public Component {
public:
    RivalDebugCanvasController();

    void Show();
    void Hide();
    bool IsShown() const;

    /// "INC.Power: {0}".
    void SetSquadIncrementalPower(float power);
    /// "SQUAD.Power {0} / Norm: {1}" with a non-zero normaliser, else "SQUAD.Power {0}".
    void SetSquad(float squadPower);
    /// "Speed {0}".
    void SetSpeed(float speed);
    /// "Level {0}".
    void SetAiLevel(int level);
    /// One line "{0} act {1}\n" per remaining move: its distance and its action's name.
    void ShowActionList(const std::vector<RivalMoveSerializable>& moveList);
    void SetNormalizer(float value) { _rivalSquadNormalizer = value; }

    const std::string& WantToPassText() const { return m_wantToPassText; }
    const std::string& BuyDesireText() const { return m_buyDesireText; }
    const std::string& AiLevelText() const { return m_aiLevel; }
    const std::string& NormalizedPowerText() const { return m_normalizedPower; }
    const std::string& ActionListText() const { return m_actionList; }
    /// The panel's lines as shown, top to bottom (empty texts left out), into `out`.
    void Lines(std::vector<std::string>& out) const;

private:
    // Refilled in place, so a warm panel formats without allocating.
    std::string m_wantToPassText, m_buyDesireText, m_aiLevel, m_normalizedPower, m_actionList;
    float _rivalSquadNormalizer = 0;
};

}  // namespace heave
