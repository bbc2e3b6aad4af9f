#pragma once
// The engine's quality settings: which quality level the game runs at, the render settings it uses, how
// often a picture is drawn (every n-th frame; the game logic steps every frame whatever it says) and the
// share of the particle budget effects may use. Process-wide, as the engine's own settings are; the
// process-state reset puts them back.

#include <string>

namespace heave {

class QualitySettings {
public:
    /// The level a fresh engine starts at: the highest of the three levels a desktop build has.
    static constexpr int DEFAULT_LEVEL = 2;

    static int GetQualityLevel();
    static void SetQualityLevel(int level);

    /// Name of the render settings in use ("" until a quality manager chooses).
    static const std::string& RenderPipeline();
    static void SetRenderPipeline(std::string name);

    /// A picture every this many frames (at least 1); the window follows it while it runs.
    static int RenderFrameInterval();
    static void SetRenderFrameInterval(int frames);

    /// The share of their particles bursts emit, in (0, 1].
    static float ParticleBudget();
    static void SetParticleBudget(float share);

    static void Reset();
};

}  // namespace heave
