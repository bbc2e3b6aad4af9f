#pragma once
// Picks the graphics quality once per launch from the machine's memory, its battery and a short sample
// of the frame rate, and draws fewer pictures on the weaker settings (the game logic still steps every
// frame). The workers read the decision: on Low they play no footstep dust or upgrade effects.
//
//   memory < 3100 MB or on battery → Low at once
//   otherwise: wait 0.5 s, mean of 50 frames' 1 ÷ frame time → Medium above 32, else Low
//
// High is never chosen on its own; the debug console may set it.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/scene/Coroutine.h"
#include "platform/scene/Singleton.h"

namespace heave {

/// Equals the engine's quality level index.
enum class QualityType { Low = 0, Medium = 1, High = 2 };

const char* QualityTypeName(QualityType type);

class DeviceQualityManager : public SceneSingleton<DeviceQualityManager> {
public:
    /// Memory below this many megabytes means Low without sampling.
    static constexpr int LOW_MEMORY_MB = 3100;
    /// A sampled frame rate above this is Medium.
    static constexpr float MEDIUM_FPS = 32.0f;
    static constexpr double SAMPLE_DELAY = 0.5;
    static constexpr int SAMPLE_FRAMES = 50;
    /// The particle budget's share on Low (Medium and High use all of it).
    static constexpr float LOW_PARTICLE_BUDGET = 0.5f;

    /// The quality decided in the active scene (Low before a decision and without a manager).
    static QualityType GetQualityType();

    /// Applies `newQuality` unless the engine already runs at it: level, render settings, drawing interval.
    void SetQuality(QualityType newQuality);
    /// Render settings for the quality: the low ones on Low, the mid ones otherwise; a picture every
    /// RENDER_INTERVAL frames below High, every frame on High.
    void SetRenderPipelineAsset();
    void SetQualityAndInvokeEvent() { SetQuality(_qualityType); }
    /// Samples the frame rate again and decides anew (nothing in the game calls it).
    void Resample();
    /// The debug console's choice: it sticks (a sample still running is ended) and reads "debug".
    void Dev_SetQualityLevel(QualityType quality);
    /// (battery below 10 % and not charging) or discharging.
    static bool CheckBattery();

    QualityType Quality() const { return _qualityType; }
    float Fps() const { return _fps; }
    bool Decided() const { return m_decided; }
    /// Why the quality is what it is, for the state: "memory", "battery", "fps", "sampling", "debug".
    const std::string& Reason() const { return m_reason; }

    /// {"level", "why", "decided", "memoryMb", "battery", "fps", "renderInterval", "pipeline",
    /// "particleBudget"}.
    nlohmann::json GetStateJson() const;

    /// "lowQuality", "midQuality": names of the render settings of Low and of Medium and High.
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;
    void Start() override;

private:
    Routine SampleFps();
    void Decide(QualityType quality, std::string reason);

    std::string lowQuality = "LowQuality";
    std::string midQuality = "MidQuality";
    QualityType _qualityType = QualityType::Low;
    float _fps = 0;
    bool m_decided = false;
    bool m_sampleOnStart = false;
    std::string m_reason = "sampling";
    CoroutineHandle m_sampling;
};

}  // namespace heave
