/*
 * Finds upgrade buttons once, keeps them refreshed and closes up the row when some are hidden.
 * Configure stores names, and the first CollectButtons call turns them into references and records
 * the authored positions, so Configure has to come before it. Upgrade, money, discount and player
 * spawn signals all end in RefreshAll, which refreshes the buttons and then lays them out. A
 * RefreshHold turns those requests into one pending flag, settled when the last hold ends.
 * Subscriptions live from OnEnable to OnDisable, and references are looked up at each use because
 * a button may be gone.
 */
#include "economy/IncrementalCanvasController.h"

#include <algorithm>
#include <utility>

#include <nlohmann/json.hpp>

#include "economy/CurrencyManager.h"
#include "economy/IncrementalButtonSetter.h"
#include "economy/IncrementalManager.h"
#include "platform/base/Log.h"
#include "platform/ui/RectTransform.h"

namespace heave {

void IncrementalCanvasController::Configure(const nlohmann::json& data) {
    CanvasController::Configure(data);
    if (auto it = data.find("buttons"); it != data.end()) {
        if (it->is_array()) {
            // This flag, not the length of the list, decides in CollectButtons: an empty array
            // means no buttons, while a missing or malformed key means every button beneath.
            m_buttonNamesGiven = true;
            for (const nlohmann::json& name : *it) {
                if (name.is_string())
                    m_buttonNames.push_back(name.get<std::string>());
                else
                    Log::Warning("IncrementalCanvasController on '{}': a button name {} is no text; skipped",
                                 GetGameObject().Name(), name.dump());
            }
        } else {
            Log::Warning(
                "IncrementalCanvasController on '{}': \"buttons\" is not a list of names; using every "
                "upgrade button beneath",
                GetGameObject().Name());
        }
    }
    // Without a usable name the member stays empty, and Awake then skips the search without a
    // second warning.
    if (auto it = data.find("skillButton"); it != data.end()) {
        if (it->is_string())
            m_skillButtonName = it->get<std::string>();
        else
            Log::Warning(
                "IncrementalCanvasController on '{}': \"skillButton\" is not an object name; no skill "
                "button",
                GetGameObject().Name());
    }
}

void IncrementalCanvasController::Awake() {
    CanvasController::Awake();
    CollectButtons();
    if (!m_skillButtonName.empty()) {
        m_skillButton = GetGameObject().FindChild(m_skillButtonName);
        if (!m_skillButton)
            Log::Warning("IncrementalCanvasController on '{}': no skill button object '{}'",
                         GetGameObject().Name(), m_skillButtonName);
    }
}

void IncrementalCanvasController::CollectButtons() {
    // Awake, RefreshAll and GetButtonSetters all call this, so whichever runs first does the work.
    // Buttons added beneath the panel later are not picked up.
    if (m_buttonsCollected) return;
    m_buttonsCollected = true;
    GameObject& self = GetGameObject();
    if (!m_buttonNamesGiven) {
        for (IncrementalButtonSetter* setter : self.GetComponentsInChildren<IncrementalButtonSetter>(true))
            _buttonSetters.emplace_back(setter);
    } else {
        for (const std::string& name : m_buttonNames) {
            GameObject* object = self.FindChild(name);
            IncrementalButtonSetter* setter =
                object ? object->GetComponent<IncrementalButtonSetter>() : nullptr;
            // A missing object and an object without the component both end up null here and give
            // the same warning.
            if (setter)
                _buttonSetters.emplace_back(setter);
            else
                Log::Warning("IncrementalCanvasController on '{}': no upgrade button '{}'", self.Name(),
                             name);
        }
    }
    CollectSlots();
}

// The row as the template laid it out: its centre, and the spacing of its nearest two buttons.
void IncrementalCanvasController::CollectSlots() {
    // A button without a RectTransform gets no slot: it is still refreshed, but never moved.
    for (const Ref<IncrementalButtonSetter>& button : _buttonSetters)
        if (IncrementalButtonSetter* setter = button.Get())
            if (const auto* rect = setter->GetComponent<RectTransform>())
                m_slots.push_back({button, rect->AnchoredPosition().x});
    // A slot's index after this sort is also its bit in the layout mask, so the order must not
    // change later. Buttons at the same X keep their collection order.
    std::stable_sort(m_slots.begin(), m_slots.end(), [](const Slot& a, const Slot& b) { return a.X < b.X; });
    if (m_slots.empty() || m_slots.size() > 32) {
        m_slots.clear();  // nothing to lay out (or more than the layout's mask holds: left as authored)
        return;
    }
    // The middle of the two outermost buttons, not the average of them all: X of 0, 200 and 450
    // give 225.
    m_rowCentre = (m_slots.front().X + m_slots.back().X) * 0.5f;
    for (std::size_t i = 1; i < m_slots.size(); ++i) {
        const float gap = m_slots[i].X - m_slots[i - 1].X;
        // A pitch of 0 means none found yet, and overlapping buttons are passed over. X of 0, 200
        // and 450 have gaps of 200 and 250, so the pitch is 200.
        if (gap > 0 && (m_rowPitch == 0 || gap < m_rowPitch)) m_rowPitch = gap;
    }
}

void IncrementalCanvasController::LayOutButtons() {
    unsigned shown = 0;
    int count = 0;
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        const IncrementalButtonSetter* setter = m_slots[i].Button.Get();
        // A destroyed button counts as hidden.
        if (setter && setter->GetGameObject().ActiveSelf()) {
            shown |= 1u << i;
            ++count;
        }
    }
    // The mask starts with all bits set, which fewer than 32 slots can never produce, so the first
    // call always lays the row out.
    if (shown == m_laidOut) return;
    m_laidOut = shown;
    int place = 0;
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        if (!(shown & (1u << i))) continue;
        // Get() needs no null check: a bit is set only for a button found alive in the loop above.
        auto* rect = m_slots[i].Button.Get()->GetComponent<RectTransform>();
        // Only shown buttons advance the place. With centre 0 and pitch 200, three shown stand at
        // -200, 0 and 200, and two at -100 and 100.
        const float x =
            m_rowCentre + (static_cast<float>(place++) - static_cast<float>(count - 1) * 0.5f) * m_rowPitch;
        if (rect) rect->SetAnchoredPosition({x, rect->AnchoredPosition().y});
    }
}

void IncrementalCanvasController::Start() {
    Show();
}

void IncrementalCanvasController::OnEnable() {
    IncrementalManager::OnUpgrade.Add(this, &IncrementalCanvasController::SetButtons);
    CurrencyManager::OnMoneyChanged.Add(this, &IncrementalCanvasController::OnMoneyChanged);
    // The handler captures a Ref instead of the bare pointer, so a call that arrives after the
    // panel is destroyed finds null and does nothing.
    Ref<IncrementalCanvasController> self(this);
    m_characterSpawnSubscription = SubscribeCharacterSpawn([self] {
        if (IncrementalCanvasController* panel = self.Get()) panel->OnCharacterSpawn();
    });
}

// The character spawn subscription goes too: the event is class-wide and would outlive the panel.
void IncrementalCanvasController::OnDisable() {
    IncrementalManager::OnUpgrade.Remove(this, &IncrementalCanvasController::SetButtons);
    CurrencyManager::OnMoneyChanged.Remove(this, &IncrementalCanvasController::OnMoneyChanged);
    UnsubscribePlayerSpawn();
    // The member is emptied before the action runs, so the same subscription cannot be undone
    // twice, and an empty action is skipped.
    if (Unsubscribe undo = std::exchange(m_characterSpawnSubscription, nullptr)) undo();
}

void IncrementalCanvasController::Show(std::function<void()> onComplete) {
    RefreshAll();
    CanvasController::Show(std::move(onComplete));
}

void IncrementalCanvasController::SetButtons(DataType /*type*/) {
    RefreshAll();
}
void IncrementalCanvasController::SetButton(bool /*newWorker*/) {
    RefreshAll();
}
void IncrementalCanvasController::OnMoneyChanged() {
    RefreshAll();
}
void IncrementalCanvasController::OnPlayerSpawn() {
    RefreshAll();
}

void IncrementalCanvasController::OnCharacterSpawn() {
    // The old roster's subscription goes first; otherwise the assignment below would lose its undo
    // action and the old roster would keep calling.
    UnsubscribePlayerSpawn();
    Ref<IncrementalCanvasController> self(this);
    m_playerSpawnSubscription = SubscribePlayerSpawn([self] {
        if (IncrementalCanvasController* panel = self.Get()) panel->OnPlayerSpawn();
    });
}

void IncrementalCanvasController::UnsubscribePlayerSpawn() {
    if (Unsubscribe undo = std::exchange(m_playerSpawnSubscription, nullptr)) undo();
}

IncrementalCanvasController::RefreshHold::RefreshHold(IncrementalCanvasController* panel) : m_panel(panel) {
    if (panel) ++panel->m_refreshHolds;
}

IncrementalCanvasController::RefreshHold::~RefreshHold() {
    IncrementalCanvasController* panel = m_panel.Get();
    // The order of these tests matters: the count drops only for a live panel, and the pending
    // flag is cleared only by the last hold. With two nested holds, the inner end takes 2 to 1 and
    // returns; the outer takes 1 to 0 and refreshes once if asked.
    if (!panel || --panel->m_refreshHolds > 0 || !std::exchange(panel->m_refreshPending, false)) return;
    panel->RefreshAll();
}

void IncrementalCanvasController::RefreshHold::Drop() {
    // The hold itself stays in force, so a request made after this sets the flag again.
    if (IncrementalCanvasController* panel = m_panel.Get()) panel->m_refreshPending = false;
}

void IncrementalCanvasController::RefreshAll() {
    if (m_refreshHolds > 0) {
        m_refreshPending = true;
        return;
    }
    CollectButtons();
    // A refresh may hide or show a button (and so change subscriptions), never the list itself; walking
    // by index keeps the walk safe all the same, without copying the list at every payment.
    for (std::size_t i = 0; i < _buttonSetters.size(); ++i)
        if (IncrementalButtonSetter* setter = _buttonSetters[i].Get()) setter->Refresh();
    // Must follow the loop, since the refreshes decide which buttons are showing.
    LayOutButtons();
}

void IncrementalCanvasController::TestButton() {
    if (!IsActiveAndEnabled()) {
        Log::Warning("IncrementalCanvasController: the panel is not active; no test pass");
        return;
    }
    StartCoroutine(TestSequence());
}

void IncrementalCanvasController::StopTest() {
    StopAllCoroutines();
}

Routine IncrementalCanvasController::TestSequence() {
    // The sequence spans several frames, so it walks its own copy and looks each button up only
    // when its turn comes.
    const std::vector<Ref<IncrementalButtonSetter>> buttons = _buttonSetters;
    for (const Ref<IncrementalButtonSetter>& button : buttons) {
        if (IncrementalButtonSetter* setter = button.Get()) setter->OnTest();
        co_await WaitForEndOfFrame();
    }
}

// The result holds bare pointers, good only while the buttons live; callers should use them at
// once and not store them.
std::vector<IncrementalButtonSetter*> IncrementalCanvasController::GetButtonSetters() {
    CollectButtons();
    std::vector<IncrementalButtonSetter*> out;
    for (const Ref<IncrementalButtonSetter>& button : _buttonSetters)
        if (IncrementalButtonSetter* setter = button.Get()) out.push_back(setter);
    return out;
}

IncrementalButtonSetter* IncrementalCanvasController::GetButtonSetter(DataType type) {
    for (IncrementalButtonSetter* setter : GetButtonSetters())
        if (setter->GetDataType() == type) return setter;
    return nullptr;
}

nlohmann::json IncrementalCanvasController::GetButtonLooksJson() {
    nlohmann::json looks = nlohmann::json::object();
    // Walks the types, not the buttons, so each type has a key even when no button sells it.
    for (DataType type : ALL_DATA_TYPES) {
        const IncrementalButtonSetter* setter = GetButtonSetter(type);
        looks[std::string(DataTypeName(type))] =
            setter ? std::string(setter->GetLook()) : std::string("hidden");
    }
    return looks;
}

}  // namespace heave
