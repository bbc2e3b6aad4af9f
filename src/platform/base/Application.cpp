/*
 * Process-wide settings live in one shared state object that the static methods read and change
 * without locking. The device id is worked out only when asked for: a valid id stored in the save
 * folder wins, otherwise a new one is made and written there. The folder it belongs to is cached
 * beside it, so the save folder should be set before the first request, since a later change of
 * folder can change the id.
 */
#include "platform/base/Application.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

#include <fmt/format.h>

#include "platform/base/Log.h"

#ifndef HEAVE_VERSION
#define HEAVE_VERSION "0.0.0"
#endif

namespace heave {
namespace {

constexpr const char* DEVICE_ID_FILE = "device_id";

struct ApplicationState {
    std::string PersistentDataPath;
    std::string DeviceId;
    std::string DeviceIdFolder;  // folder the cached id belongs to
    bool HasDeviceId = false;
    bool NeverSleep = false;
    std::function<double()> GameClock;
};

// Built on first use, so a call made while other globals are still being initialised finds it
// ready.
ApplicationState& State() {
    static ApplicationState state;
    return state;
}

// Takes 1 to 64 ASCII letters, digits and hyphens; the empty string that ReadStoredId gives for a
// file it cannot open fails here.
bool IsValidDeviceId(const std::string& id) {
    if (id.empty() || id.size() > 64) return false;
    for (char c : id) {
        const bool ok =
            (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
        if (!ok) return false;
    }
    return true;
}

// Four words of eight zero-padded hex digits make 32 characters, which IsValidDeviceId accepts;
// the word 31 becomes 0000001f.
std::string NewDeviceId() {
    std::random_device device;
    std::uniform_int_distribution<std::uint32_t> word;
    std::string id;
    for (int i = 0; i < 4; ++i) id += fmt::format("{:08x}", word(device));
    return id;
}

std::string ReadStoredId(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string id;
    if (in) std::getline(in, id);
    while (!id.empty() && (id.back() == '\r' || id.back() == ' ')) id.pop_back();
    return id;
}

bool StoreId(const std::filesystem::path& file, const std::string& id) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::trunc);
    out << id << '\n';
    // Flushing here brings a write error into the result. A file that did not open also gives
    // false, so the ignored folder error still shows.
    return static_cast<bool>(out.flush());
}

std::string LoadOrCreateDeviceId(const std::string& folder) {
    if (folder.empty()) return NewDeviceId();
    const std::filesystem::path file = std::filesystem::path(folder) / DEVICE_ID_FILE;
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        std::string stored = ReadStoredId(file);
        if (IsValidDeviceId(stored)) return stored;
        Log::Warning("Device id file {} is unreadable; making a new id", file.string());
    }
    std::string id = NewDeviceId();
    if (!StoreId(file, id))
        Log::Warning("Could not write {}; the device id lasts for this run only", file.string());
    return id;
}

}  // namespace

std::string Application::Version() {
    return HEAVE_VERSION;
}

const std::string& Application::PersistentDataPath() {
    return State().PersistentDataPath;
}

void Application::SetPersistentDataPath(std::string path) {
    State().PersistentDataPath = std::move(path);
}

std::string Application::DeviceUniqueIdentifier() {
    ApplicationState& state = State();
    // A new save folder (a test, a fresh profile) has its own identity.
    if (!state.HasDeviceId || state.DeviceIdFolder != state.PersistentDataPath) {
        state.DeviceId = LoadOrCreateDeviceId(state.PersistentDataPath);
        // Recorded even when storing failed, so the same id is returned until the folder changes
        // or Reset runs.
        state.DeviceIdFolder = state.PersistentDataPath;
        state.HasDeviceId = true;
    }
    return state.DeviceId;
}

void Application::SetSleepTimeoutNeverSleep() {
    State().NeverSleep = true;
}
bool Application::IsSleepTimeoutNeverSleep() {
    return State().NeverSleep;
}

void Application::SetGameClock(std::function<double()> clock) {
    State().GameClock = std::move(clock);
}

double Application::GameSeconds() {
    const auto& clock = State().GameClock;
    return clock ? clock() : 0.0;
}

void Application::Reset() {
    State() = ApplicationState{};
}

}  // namespace heave
