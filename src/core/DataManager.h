#pragma once
// Tuning records from the remote configuration or their default documents, and small records kept in
// the preference store as JSON.
//
// Bad data never stops the game: a remote document that is not the record logs one error and the
// default document is used; a default document that is missing or not the record logs one error and
// yields a record with its constructor's values; so does a stored record that cannot be read, whose
// text is left in the store untouched.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/RemoteConfigUtility.h"
#include "core/RemoteKey.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/TypeName.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/store/Resources.h"

namespace heave {

class DataManager {
public:
    /// The record under `remoteString` in the remote configuration (versioned), else the default document
    /// named after the key. `defaultPlace` is accepted for the callers' sake and not used.
    template <class T>
    static T InitSerializable(RemoteKey remoteString, std::string_view defaultPlace);
    /// The resource document named `defaultPlace`, parsed as T.
    template <class T>
    static T InitSerializable(std::string_view defaultPlace);

    /// `data` parsed as T; a text that is not a T logs one error and gives a default T.
    template <class T>
    static T GetData(std::string_view data);
    template <class T>
    static std::string ToJson(const T& data);

    /// The record stored under `key`; a new T when nothing is stored.
    template <class T>
    static T GetPref(const std::string& key);

    /// The member's name, e.g. "SPEED_CAP".
    static std::string KeyToFileName(RemoteKey key);
    /// Where the default document lives in the development project.
    static std::string GetFilePath(RemoteKey key);

    // Development tooling that writes records back to their default documents: nothing to do in the game.
    template <class T>
    static void GenerateJson(const T&, RemoteKey) {}
    static void SyncWithRemote(RemoteKey, std::string_view) {}
    static void Editor_CreateFile(std::string_view, RemoteKey) {}
    static std::string FindFilePath(RemoteKey) { return {}; }

private:
    template <class T>
    static T FromResource(std::string_view name);
};

/// Wraps one value in an object so that it can be serialized on its own.
template <class T>
struct MyWrapper {
    T Value{};
};

template <class T>
struct MyClass {
    MyWrapper<T> Wrapper;
};

template <class T>
void to_json(nlohmann::json& j, const MyWrapper<T>& w) {
    j = nlohmann::json{{"Value", w.Value}};
}
template <class T>
void from_json(const nlohmann::json& j, MyWrapper<T>& w) {
    if (const auto it = j.find("Value"); it != j.end()) it->get_to(w.Value);
}
template <class T>
void to_json(nlohmann::json& j, const MyClass<T>& c) {
    j = nlohmann::json{{"Wrapper", c.Wrapper}};
}
template <class T>
void from_json(const nlohmann::json& j, MyClass<T>& c) {
    if (const auto it = j.find("Wrapper"); it != j.end()) it->get_to(c.Wrapper);
}

template <class T>
T DataManager::InitSerializable(RemoteKey remoteString, std::string_view) {
    const std::string remote = RemoteConfigUtility::GetInstance().GetRemoteWithKey(remoteString, "", true);
    if (!remote.empty()) {
        std::string reason;
        if (std::optional<T> record = Json::FromJson<T>(remote, &reason)) return std::move(*record);
        Log::Error("DataManager: the remote document {} is not a valid {} ({}); using its default document",
                   KeyToFileName(remoteString), TypeName<T>(), reason);
    }
    return FromResource<T>(KeyToFileName(remoteString));
}

template <class T>
T DataManager::InitSerializable(std::string_view defaultPlace) {
    return FromResource<T>(defaultPlace);
}

template <class T>
T DataManager::GetData(std::string_view data) {
    std::string reason;
    if (std::optional<T> record = Json::FromJson<T>(data, &reason)) return std::move(*record);
    Log::Error("DataManager: the text is not a valid {} ({}); using a new record", TypeName<T>(), reason);
    return T{};
}

template <class T>
std::string DataManager::ToJson(const T& data) {
    return Json::ToJson(data);
}

template <class T>
T DataManager::GetPref(const std::string& key) {
    const std::string text = PlayerPrefs::GetString(key, "");
    if (text.empty()) return T{};
    std::string reason;
    if (std::optional<T> record = Json::FromJson<T>(text, &reason)) return std::move(*record);
    // The stored text stays as it is: a later fix can still recover the player's record from it.
    Log::Error("DataManager: the stored record {} is not a valid {} ({}); using a new record", key,
               TypeName<T>(), reason);
    return T{};
}

template <class T>
T DataManager::FromResource(std::string_view name) {
    const std::optional<std::string> text = Resources::LoadText(name);
    if (!text) {
        Log::Error("DataManager: the default document {} is missing; using a new {}", name, TypeName<T>());
        return T{};
    }
    std::string reason;
    if (std::optional<T> record = Json::FromJson<T>(*text, &reason)) return std::move(*record);
    Log::Error("DataManager: the default document {} is not a valid {} ({}); using a new record", name,
               TypeName<T>(), reason);
    return T{};
}

}  // namespace heave
