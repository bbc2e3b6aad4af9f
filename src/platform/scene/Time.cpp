/*
 * Advances a clock by one frame and answers the static time queries from the active scene's clock.
 * With no active scene, queries and setters work on one shared idle clock instead. Delta and game
 * time switch to the fixed-step values while the clock's InFixedStep is set.
 */
#include "platform/scene/Time.h"

#include <cmath>

#include "platform/scene/Scene.h"

namespace heave {

void Clock::AdvanceFrame() {
    UnscaledDeltaTime = FrameTime;
    // At TimeScale 0 the scaled time stands still while unscaled and real time go on.
    DeltaTime = FrameTime * TimeScale;
    Time += DeltaTime;
    UnscaledTime += UnscaledDeltaTime;
    Realtime += UnscaledDeltaTime;
    ++FrameCount;
}

namespace {
Clock& ActiveClock() {
    static Clock idle;  // answers when no scene exists, e.g. in plain unit tests
    Scene* scene = Scene::Active();
    return scene ? scene->GetClock() : idle;
}
}  // namespace

float Time::DeltaTime() {
    const Clock& c = ActiveClock();
    return c.InFixedStep ? c.FixedDeltaTime : c.DeltaTime;
}
float Time::UnscaledDeltaTime() {
    return ActiveClock().UnscaledDeltaTime;
}
float Time::FixedDeltaTime() {
    return ActiveClock().FixedDeltaTime;
}
void Time::SetFixedDeltaTime(float seconds) {
    if (seconds > 0) ActiveClock().FixedDeltaTime = seconds;
}
double Time::GameTime() {
    const Clock& c = ActiveClock();
    return c.InFixedStep ? c.FixedTime : c.Time;
}
double Time::UnscaledTime() {
    return ActiveClock().UnscaledTime;
}
double Time::RealtimeSinceStartup() {
    return ActiveClock().Realtime;
}
float Time::TimeScale() {
    return ActiveClock().TimeScale;
}
void Time::SetTimeScale(float scale) {
    ActiveClock().TimeScale = scale < 0 ? 0 : scale;
}
float Time::MeasuredFrameTime() {
    const Clock& clock = ActiveClock();
    return clock.MeasuredFrameSeconds > 0 ? static_cast<float>(clock.MeasuredFrameSeconds) : clock.FrameTime;
}

std::int64_t Time::FrameCount() {
    return ActiveClock().FrameCount;
}
double Time::Now() {
    const Clock& c = ActiveClock();
    return c.EpochAtStart + c.Realtime;
}
double Time::TimeOfDaySeconds() {
    // The default epoch is a whole number of days (20819 * 86400), so 90 real seconds into such a
    // run this gives 90.
    return std::fmod(Now(), 86400.0);
}

}  // namespace heave
