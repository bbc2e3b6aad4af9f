/*
 * Turns a remote key into its default document's name and project path.
 */
#include "core/DataManager.h"

namespace heave {

std::string DataManager::KeyToFileName(RemoteKey key) {
    return RemoteKeyName(key);
}

std::string DataManager::GetFilePath(RemoteKey key) {
    return "Assets/Resources/" + KeyToFileName(key) + ".json";
}

}  // namespace heave
