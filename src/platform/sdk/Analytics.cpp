#include "platform/sdk/Analytics.h"

#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/base/Application.h"
#include "platform/base/Log.h"

namespace heave {
namespace {

constexpr const char* ANALYTICS_FILE = "analytics.jsonl";

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

struct AnalyticsState {
    std::mutex Mutex;
    std::deque<AnalyticsRecord> Records;
    std::unique_ptr<std::FILE, FileCloser> File;
    std::string FileFolder;  // folder the open file (or the failed attempt) belongs to
    bool FileTried = false;
};

AnalyticsState& State() {
    static AnalyticsState state;
    return state;
}

std::string BuildLine(std::string_view name, int level, const Params& params, double time) {
    nlohmann::ordered_json values = nlohmann::ordered_json::object();
    // Not a structured binding: a lambda may not capture one before clang 16 (the fuzz build's compiler).
    for (const auto& entry : params.Entries()) {
        const auto& key = entry.first;
        std::visit([&](const auto& v) { values[key] = v; }, entry.second);
    }
    nlohmann::ordered_json line;
    line["name"] = name;
    line["level"] = level;
    line["params"] = std::move(values);
    line["time"] = time;
    // Replacement keeps a line valid even if a caller passes broken UTF-8.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Opens analytics.jsonl lazily, and again when the save folder changes. Returns the reason it could not
// be opened the first time it fails for a folder, so the caller can log it outside the lock.
std::string EnsureFile(AnalyticsState& state, const std::string& folder) {
    if (state.FileTried && state.FileFolder == folder) return {};
    state.File.reset();
    state.FileTried = true;
    state.FileFolder = folder;
    if (folder.empty()) return {};
    const std::filesystem::path path = std::filesystem::path(folder) / ANALYTICS_FILE;
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);  // a failure shows in the fopen below
    state.File.reset(std::fopen(path.c_str(), "a"));
    return state.File ? std::string() : path.string();
}

}  // namespace

const Params::Value* Params::Find(std::string_view key) const {
    for (const auto& entry : m_entries)
        if (entry.first == key) return &entry.second;
    return nullptr;
}

Params& Params::Put(std::string_view key, Value value) {
    for (auto& entry : m_entries) {
        if (entry.first != key) continue;
        entry.second = std::move(value);
        return *this;
    }
    m_entries.emplace_back(std::string(key), std::move(value));
    return *this;
}

void Zentar::Event(std::string_view name, int level, const Params& params) {
    const double time = Application::GameSeconds();
    AnalyticsRecord record{std::string(name), level, params, time, BuildLine(name, level, params, time)};
    const std::string folder = Application::PersistentDataPath();
    std::string failedPath;
    {
        AnalyticsState& state = State();
        std::lock_guard lock(state.Mutex);
        failedPath = EnsureFile(state, folder);
        if (state.File) {
            std::fputs(record.Line.c_str(), state.File.get());
            std::fputc('\n', state.File.get());
            std::fflush(state.File.get());
        }
        state.Records.push_back(std::move(record));
        if (state.Records.size() > MAX_RECORDED) state.Records.pop_front();
    }
    // A warning, not an error: errors are forwarded to analytics and would come straight back here.
    if (!failedPath.empty()) Log::Warning("Cannot open {}; analytics events stay in memory", failedPath);
}

void Zentar::Event(std::string_view name, int level) {
    Event(name, level, Params());
}
void Zentar::LevelStarted(int level, const Params& params) {
    Event(LEVEL_STARTED, level, params);
}
void Zentar::LevelCompleted(int level, const Params& params) {
    Event(LEVEL_COMPLETED, level, params);
}
void Zentar::LevelFailed(int level, const Params& params) {
    Event(LEVEL_FAILED, level, params);
}

std::vector<AnalyticsRecord> Zentar::Recorded() {
    AnalyticsState& state = State();
    std::lock_guard lock(state.Mutex);
    return {state.Records.begin(), state.Records.end()};
}

void Zentar::ClearRecorded() {
    AnalyticsState& state = State();
    std::lock_guard lock(state.Mutex);
    state.Records.clear();
}

void Zentar::CloseFile() {
    AnalyticsState& state = State();
    std::lock_guard lock(state.Mutex);
    state.File.reset();
    state.FileTried = false;
    state.FileFolder.clear();
}

namespace {
std::unique_ptr<ZentarCore>& CoreInstance() {
    static std::unique_ptr<ZentarCore> instance;
    return instance;
}
}  // namespace

ZentarCore* ZentarCore::Instance() {
    return CoreInstance().get();
}

void ZentarCore::Start() {
    auto& instance = CoreInstance();
    if (!instance) {
        instance = std::make_unique<ZentarCore>();
        const std::string id = Application::DeviceUniqueIdentifier();
        instance->userId = id;
        instance->idfa = id;
    }
    Log::Info("Zentar started");
    onInitialized.Invoke();
    onOpen.Invoke(false, false);
    onRemoteConfigLoaded.Invoke();
}

void ZentarCore::Shutdown() {
    CoreInstance().reset();
}

}  // namespace heave
