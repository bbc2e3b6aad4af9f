/*
 * Fills and toggles the texts and background of one leaderboard cell, used for list entries, the
 * player's own cell and the decoy. Configure sets the object names that FetchParts resolves into
 * references, so it has to run before the first fetch to have an effect. The methods that write or
 * toggle parts call FetchParts first, which lets them work on a cell that has not woken. The
 * labels themselves hold the shown state: CopyItem and ShownRank read it back from their text.
 */
#include "leaderboard/LeaderboardItem.h"

#include <charconv>

#include <nlohmann/json.hpp>

#include "core/Extensions.h"
#include "economy/NumberConverter.h"
#include "leaderboard/LeaderboardOpponentData.h"
#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/TemplateJson.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace heave {

// Defined here because the dynamic_cast inside CellViewTypeOf needs the complete LeaderboardItem
// type, which the data header does not include.
CellViewType LeaderboardOpponentData::GetCellViewType() const {
    return CellViewTypeOf<LeaderboardItem>();
}

void LeaderboardItem::Configure(const nlohmann::json& data) {
    TemplateJson::Read(data, "rank", m_rankName, *this);
    TemplateJson::Read(data, "name", m_nameName, *this);
    TemplateJson::Read(data, "distance", m_distanceName, *this);
    TemplateJson::Read(data, "cellImage", m_imageName, *this);
}

void LeaderboardItem::Awake() {
    FetchParts();
}

// Parts are looked up once; a cell filled before it woke (the decoy, made inactive) fetches them then.
void LeaderboardItem::FetchParts() {
    if (m_partsFetched) return;
    // Set before the lookups, so a missing text is warned about once and its reference stays null
    // instead of being searched for on every call.
    m_partsFetched = true;
    GameObject& self = GetGameObject();
    const auto text = [&self](const std::string& name) -> Text* {
        GameObject* object = self.FindSelfOrChild(name);
        Text* found = object ? object->GetComponent<Text>() : nullptr;
        if (!found) Log::Warning("LeaderboardItem on '{}': no text '{}'", self.Name(), name);
        return found;
    };
    Rank = text(m_rankName);
    Name = text(m_nameName);
    Distance = text(m_distanceName);
    // An empty name means the background sits on the cell itself. Unlike a text, an absent image
    // gives no warning.
    GameObject* image = m_imageName.empty() ? &self : self.FindSelfOrChild(m_imageName);
    CellImage = image ? image->GetComponent<Image>() : nullptr;
}

void LeaderboardItem::SetText(const Ref<Text>& text, std::string value) {
    if (Text* label = text.Get()) label->SetText(std::move(value));
}

void LeaderboardItem::Init(std::span<IVornScrollerData* const> items) {
    FetchParts();
    // With no items, or a first item of another type, the old texts stay, yet the cell is still
    // shown.
    if (!items.empty())
        if (const auto* data = dynamic_cast<const LeaderboardOpponentData*>(items.front()))
            SetCellData(*data);
    ShowCell();
}

void LeaderboardItem::SetCellData(const LeaderboardOpponentData& data) {
    FetchParts();
    SetText(Rank, std::to_string(data.Rank));
    SetText(Name, data.Name);
    SetText(Distance, "0m");
}

void LeaderboardItem::SetPlayerCell(const std::string& name, int rank, double money) {
    FetchParts();
    SetText(Name, name);
    SetText(Rank, std::to_string(rank));
    SetText(Distance, GetMoneyText(money));
}

void LeaderboardItem::SetRank(int rank) {
    FetchParts();
    SetText(Rank, std::to_string(rank));
}

std::string LeaderboardItem::GetMoneyText(double money) {
    if (money == 0) return "0m";
    return NumberConverter::ConvertToKMB_Format(money) + "m";
}

void LeaderboardItem::SetDistance(double distance) {
    FetchParts();
    SetText(Distance, GetMoneyText(distance));
}

// Takes the texts as displayed at this moment; a later change to the source is not carried over. A
// label the source lacks is copied as empty text.
void LeaderboardItem::CopyItem(const LeaderboardItem& item) {
    FetchParts();
    SetText(Rank, item.RankText());
    SetText(Name, item.NameText());
    SetText(Distance, item.DistanceText());
}

void LeaderboardItem::StartMove(int startRank, int stopRank, float duration) {
    FetchParts();
    // Without this, a running count would go on writing to the same rank label as the new one.
    m_count.Kill();
    m_count = Extensions::SetTextWithTween(Rank.Get(), startRank, stopRank, duration, "", "");
    SetDistance(0);
}

void LeaderboardItem::ShowCell() {
    FetchParts();
    if (Image* image = CellImage.Get()) image->SetEnabled(true);
    for (const Ref<Text>* text : {&Rank, &Name, &Distance})
        if (Text* label = text->Get()) label->SetEnabled(true);
}

void LeaderboardItem::HideCell() {
    FetchParts();
    if (Image* image = CellImage.Get()) image->SetEnabled(false);
    for (const Ref<Text>* text : {&Rank, &Name, &Distance})
        if (Text* label = text->Get()) label->SetEnabled(false);
}

std::string LeaderboardItem::RankText() const {
    const Text* label = Rank.Get();
    return label ? label->GetText() : std::string();
}

std::string LeaderboardItem::NameText() const {
    const Text* label = Name.Get();
    return label ? label->GetText() : std::string();
}

std::string LeaderboardItem::DistanceText() const {
    const Text* label = Distance.Get();
    return label ? label->GetText() : std::string();
}

int LeaderboardItem::ShownRank() const {
    const std::string text = RankText();
    int rank = 0;
    // Parses leading digits only: "42" gives 42, while empty text or a number too large for int
    // leaves the 0 set above.
    std::from_chars(text.data(), text.data() + text.size(), rank);
    return rank;
}

bool LeaderboardItem::IsCellShown() const {
    // The background decides when there is one; otherwise the name label stands in for the whole
    // cell, and with neither the cell counts as hidden.
    if (const Image* image = CellImage.Get()) return image->Enabled();
    const Text* label = Name.Get();
    return label && label->Enabled();
}

}  // namespace heave
