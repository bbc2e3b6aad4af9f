/*
 * Forwards each static call to the store that is current at that moment: the installed one, or an
 * in-memory fallback when there is none.
 */
#include "platform/store/PlayerPrefs.h"

#include <utility>

#include "platform/store/MemoryPrefStore.h"

namespace heave {
namespace {

// Built on first use, so preferences can be reached even while other statics are being
// initialised.
std::shared_ptr<PrefStore>& Installed() {
    static std::shared_ptr<PrefStore> store;
    return store;
}

// Lives until the process ends, so its values are still there when an installed store is removed
// again.
PrefStore& ProcessStore() {
    static MemoryPrefStore store;
    return store;
}

}  // namespace

void PlayerPrefs::Use(std::shared_ptr<PrefStore> store) {
    // Nothing is saved or copied over: unsaved changes in the old store need a Save before the
    // switch.
    Installed() = std::move(store);
}

PrefStore& PlayerPrefs::Store() {
    const std::shared_ptr<PrefStore>& installed = Installed();
    return installed ? *installed : ProcessStore();
}

int PlayerPrefs::GetInt(std::string_view key, int def) {
    return Store().GetInt(key, def);
}
void PlayerPrefs::SetInt(std::string_view key, int value) {
    Store().SetInt(key, value);
}
float PlayerPrefs::GetFloat(std::string_view key, float def) {
    return Store().GetFloat(key, def);
}
void PlayerPrefs::SetFloat(std::string_view key, float value) {
    Store().SetFloat(key, value);
}

std::string PlayerPrefs::GetString(std::string_view key, const std::string& def) {
    return Store().GetString(key, def);
}

void PlayerPrefs::SetString(std::string_view key, const std::string& value) {
    Store().SetString(key, value);
}

bool PlayerPrefs::HasKey(std::string_view key) {
    return Store().HasKey(key);
}
void PlayerPrefs::DeleteKey(std::string_view key) {
    Store().DeleteKey(key);
}
void PlayerPrefs::DeleteAll() {
    Store().DeleteAll();
}
bool PlayerPrefs::Save() {
    return Store().Save();
}
nlohmann::json PlayerPrefs::Dump() {
    return Store().Dump();
}

}  // namespace heave
