#pragma once
// The game clock. Logic always steps at a fixed frame time; in headless runs real time and the time of day
// are virtual too and advance with the frames, so a run never depends on the wall clock.

#include <cstdint>

namespace heave {

/// The clock state of one scene. The frame loop owns and advances it.
struct Clock {
    float FrameTime = 1.0f / 60.0f;  // unscaled seconds per frame
    float FixedDeltaTime = 0.02f;
    float TimeScale = 1.0f;

    float DeltaTime = 0;          // scaled, this frame
    float UnscaledDeltaTime = 0;  // this frame
    double Time = 0;              // scaled seconds since start
    double UnscaledTime = 0;
    double Realtime = 0;   // real seconds since start (virtual in headless runs)
    double FixedTime = 0;  // scaled time reached by the fixed steps
    std::int64_t FrameCount = 0;
    double EpochAtStart =
        1798761600.0;  // time of day at start, seconds since 1970 (2027-01-01 UTC by default)
    bool InFixedStep = false;
    /// Real seconds the last frame took, as measured by whoever drives the scene (a window); 0 when
    /// nothing measures, and the frame time counts (headless runs).
    double MeasuredFrameSeconds = 0;

    /// Moves on by one frame of FrameTime unscaled seconds.
    void AdvanceFrame();
};

/// Static face of the active scene's clock, as game code reads time.
class Time {
public:
    /// Frame time in seconds, scaled; inside a fixed step it is the fixed step.
    static float DeltaTime();
    static float UnscaledDeltaTime();
    static float FixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    static double GameTime();
    static double UnscaledTime();
    static double RealtimeSinceStartup();
    static float TimeScale();
    static void SetTimeScale(float scale);
    static std::int64_t FrameCount();
    /// Real seconds the last frame took: what a window measured, else the unscaled frame time.
    static float MeasuredFrameTime();
    /// Seconds since 1970 of the (virtual) time of day.
    static double Now();
    /// Seconds since local midnight of the (virtual) time of day (UTC).
    static double TimeOfDaySeconds();
};

}  // namespace heave
