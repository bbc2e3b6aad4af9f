/*
 * Chooses a quality level and pushes it to the engine's settings. Awake decides at once from
 * battery or memory, or else sets a flag on which Start begins the frame-rate sample. Both routes
 * end in Decide, which records the reason and goes through SetQuality to the render settings.
 * SetQuality acts only when the engine's own level differs from the requested one. A debug switch
 * that changes the level also ends a running sample, whose result would otherwise replace it.
 */
#include "core/DeviceQualityManager.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "core/RemoteConfigUtility.h"
#include "platform/base/Log.h"
#include "platform/base/QualitySettings.h"
#include "platform/base/SystemInfo.h"
#include "platform/scene/Scene.h"
#include "platform/scene/TemplateJson.h"
#include "platform/scene/Time.h"

namespace heave {

const char* QualityTypeName(QualityType type) {
    switch (type) {
        case QualityType::Low:
            return "Low";
        case QualityType::Medium:
            return "Medium";
        case QualityType::High:
            return "High";
    }
    // Reached only by a value outside the enum.
    return "Low";
}

QualityType DeviceQualityManager::GetQualityType() {
    const DeviceQualityManager* manager = TryInstance();
    return manager ? manager->_qualityType : QualityType::Low;
}

void DeviceQualityManager::Configure(const nlohmann::json& data) {
    TemplateJson::Read(data, "lowQuality", lowQuality, *this);
    TemplateJson::Read(data, "midQuality", midQuality, *this);
}

void DeviceQualityManager::Awake() {
    const int memory = SystemInfo::SystemMemorySize();
    Log::Info("[QUALITY] System Memory: {}", memory);
    // Battery is tested first, so a machine that is both on battery and short of memory gives
    // "battery" as its reason.
    if (CheckBattery()) {
        Decide(QualityType::Low, "battery");
    } else if (memory < LOW_MEMORY_MB) {
        Decide(QualityType::Low, "memory");
    } else {
        // A sequence needs an enabled host, which this is from its first frame on.
        m_sampleOnStart = true;
    }
}

void DeviceQualityManager::Start() {
    if (m_sampleOnStart) Resample();
}

void DeviceQualityManager::Resample() {
    // An earlier sample is ended first, so that two of them cannot both reach Decide. The level in
    // force stays applied until the new sample finishes.
    StopCoroutine(m_sampling);
    m_decided = false;
    m_reason = "sampling";
    m_sampling = StartCoroutine(SampleFps());
}

Routine DeviceQualityManager::SampleFps() {
    Log::Info("[QUALITY] Sampling fps...");
    co_await WaitForSeconds(SAMPLE_DELAY);
    double sum = 0;
    for (int i = 0; i < SAMPLE_FRAMES; ++i) {
        co_await NextFrame();
        const float frameTime = Time::MeasuredFrameTime();
        // Averages the rates, not the times: frames of 0.02 s and 0.05 s count as 50 and 20, a
        // mean of 35, while their mean time would give about 28.6. A frame without a positive time
        // adds 0 but still counts in the divisor.
        sum += frameTime > 0 ? 1.0 / frameTime : 0.0;
    }
    _fps = static_cast<float>(sum / SAMPLE_FRAMES);
    Log::Info("[QUALITY] FPS : default {}", _fps);
    Log::Info("[QUALITY] FPS: {}", _fps);
    Decide(_fps > MEDIUM_FPS ? QualityType::Medium : QualityType::Low, "fps");
}

void DeviceQualityManager::Decide(QualityType quality, std::string reason) {
    _qualityType = quality;
    m_reason = std::move(reason);
    m_decided = true;
    SetQualityAndInvokeEvent();
}

void DeviceQualityManager::SetQuality(QualityType newQuality) {
    if (static_cast<int>(newQuality) == QualitySettings::GetQualityLevel()) return;
    _qualityType = newQuality;
    Log::Info("[QUALITY] Setting Quality Level: {}", QualityTypeName(newQuality));
    QualitySettings::SetQualityLevel(static_cast<int>(newQuality));
    SetRenderPipelineAsset();
}

void DeviceQualityManager::Dev_SetQualityLevel(QualityType quality) {
    const int before = QualitySettings::GetQualityLevel();
    SetQuality(quality);
    if (QualitySettings::GetQualityLevel() == before) return;
    StopCoroutine(m_sampling);
    m_reason = "debug";
    m_decided = true;
}

void DeviceQualityManager::SetRenderPipelineAsset() {
    const bool low = _qualityType == QualityType::Low;
    QualitySettings::SetRenderPipeline(low ? lowQuality : midQuality);
    QualitySettings::SetParticleBudget(low ? LOW_PARTICLE_BUDGET : 1.0f);
    if (_qualityType == QualityType::High) {
        // Back to every frame: a debug switch up from a lower level must not keep its slower pictures.
        QualitySettings::SetRenderFrameInterval(1);
        return;
    }
    const float interval =
        RemoteConfigUtility::GetInstance().GetRemoteWithKey(RemoteKey::RENDER_INTERVAL, 2.0f, true);
    // NaN would pass a plain `< 1` test, so finiteness is checked separately before the value
    // reaches the integer conversion.
    if (!std::isfinite(interval) || interval < 1) {
        Log::Warning("[QUALITY] RENDER_INTERVAL {} is not a frame count; every frame is drawn", interval);
        QualitySettings::SetRenderFrameInterval(1);
        return;
    }
    // The cap comes before the cast because converting a float beyond int's range is undefined.
    // Fractions are cut off, so 2.9 becomes 2.
    QualitySettings::SetRenderFrameInterval(interval >= 1000 ? 1000 : static_cast<int>(interval));
}

bool DeviceQualityManager::CheckBattery() {
    const BatteryStatus status = SystemInfo::GetBatteryStatus();
    const float level = SystemInfo::BatteryLevel();
    // Discharging is enough at any charge, while the level matters only when not charging: 0.6
    // gives true when discharging and false when not charging.
    return (level < 0.1f && status == BatteryStatus::NotCharging) || status == BatteryStatus::Discharging;
}

// The frame rate is rounded to two decimals, so 47.256 reads 47.26, and it stays 0 until a first
// sample has finished.
nlohmann::json DeviceQualityManager::GetStateJson() const {
    const DeviceFacts& facts = SystemInfo::Facts();
    return {
        {"level", QualityTypeName(_qualityType)},
        {"why", m_reason},
        {"decided", m_decided},
        {"memoryMb", facts.SystemMemoryMb},
        {"battery", BatteryStatusName(facts.Battery)},
        {"fps", std::round(_fps * 100.0f) / 100.0f},
        {"renderInterval", QualitySettings::RenderFrameInterval()},
        {"pipeline", QualitySettings::RenderPipeline()},
        {"particleBudget", QualitySettings::ParticleBudget()},
    };
}

}  // namespace heave
