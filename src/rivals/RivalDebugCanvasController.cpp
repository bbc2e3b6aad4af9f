/*
 * Turns a squad's tuning values into short cached texts for the debug panel. Each setter rewrites
 * its own string, and Lines later gathers them as rows. Showing and hiding only switches the game
 * object, so the texts outlast a hidden spell. The normaliser has no text of its own: SetSquad
 * reads it, so a new value appears with the next SetSquad call.
 */
#include "rivals/RivalDebugCanvasController.h"

#include <iterator>

#include <fmt/format.h>

#include "platform/scene/GameObject.h"
#include "rivals/RivalAIAction.h"

namespace heave {

namespace {
// Room for the longest texts the panel shows, taken once: refills during a race allocate nothing.
constexpr std::size_t LINE_ROOM = 96;
constexpr std::size_t ACTION_LIST_ROOM = 2048;
}  // namespace

RivalDebugCanvasController::RivalDebugCanvasController() {
    for (std::string* text : {&m_wantToPassText, &m_buyDesireText, &m_aiLevel, &m_normalizedPower})
        text->reserve(LINE_ROOM);
    // One string holds the whole move list, hence the larger room; a longer list still works but
    // makes the string grow.
    m_actionList.reserve(ACTION_LIST_ROOM);
}

void RivalDebugCanvasController::Show() {
    GetGameObject().SetActive(true);
}
void RivalDebugCanvasController::Hide() {
    GetGameObject().SetActive(false);
}
bool RivalDebugCanvasController::IsShown() const {
    return GetGameObject().ActiveInHierarchy();
}

void RivalDebugCanvasController::SetSquadIncrementalPower(float power) {
    m_buyDesireText.clear();
    fmt::format_to(std::back_inserter(m_buyDesireText), "INC.Power: {}", power);
}

void RivalDebugCanvasController::SetSquad(float squadPower) {
    m_wantToPassText.clear();
    if (_rivalSquadNormalizer != 0)
        fmt::format_to(std::back_inserter(m_wantToPassText), "SQUAD.Power {} / Norm: {}", squadPower,
                       _rivalSquadNormalizer);
    else
        fmt::format_to(std::back_inserter(m_wantToPassText), "SQUAD.Power {}", squadPower);
}

void RivalDebugCanvasController::SetSpeed(float speed) {
    m_normalizedPower.clear();
    fmt::format_to(std::back_inserter(m_normalizedPower), "Speed {}", speed);
}

void RivalDebugCanvasController::SetAiLevel(int level) {
    m_aiLevel.clear();
    fmt::format_to(std::back_inserter(m_aiLevel), "Level {}", level);
}

void RivalDebugCanvasController::ShowActionList(const std::vector<RivalMoveSerializable>& moveList) {
    m_actionList.clear();
    for (const RivalMoveSerializable& move : moveList)
        fmt::format_to(std::back_inserter(m_actionList), "{} act {}\n", move.moveDistance,
                       RivalAIActionName(move.action));
}

void RivalDebugCanvasController::Lines(std::vector<std::string>& out) const {
    out.clear();
    // This order is the row order on the panel, and the moves follow below it.
    for (const std::string* text : {&m_aiLevel, &m_wantToPassText, &m_buyDesireText, &m_normalizedPower})
        if (!text->empty()) out.push_back(*text);
    std::size_t start = 0;
    // For "8 act X\n" the newline is at index 7, so the row is the first 7 characters and start
    // becomes 8, the size, which ends the loop without a blank last row.
    while (start < m_actionList.size()) {
        std::size_t end = m_actionList.find('\n', start);
        if (end == std::string::npos) end = m_actionList.size();
        if (end > start) out.push_back(m_actionList.substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace heave
