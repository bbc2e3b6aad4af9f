#include "levels/SegmentCompleteOfferController.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "platform/base/Log.h"
#include "platform/scene/Component.h"

namespace heave {

SegmentCompleteOfferController::SegmentCompleteOfferController(Component& host, float delay, ShowWindow show)
    : _host(host), _show(std::move(show)), _delay(std::isfinite(delay) ? std::max(delay, 0.0f) : 0.0f) {}

void SegmentCompleteOfferController::OnCompleted(double money, int segment) {
    if (!(money > 0)) return;  // nothing to pay: no window (a NaN reward is nothing too)
    // A second league change before the first window opened: one window for the latest league that
    // pays both rewards, so that none is lost.
    _newLeague.Money = _pending ? _newLeague.Money + money : money;
    _newLeague.CarSprite = fmt::format("Car_{0}", segment);
    _newLeague.League = segment;
    if (_pending) _host.StopCoroutine(_wait);
    _pending = true;
    _wait = _host.StartCoroutine(OpenAfterDelay());
}

Routine SegmentCompleteOfferController::OpenAfterDelay() {
    co_await WaitForSecondsRealtime(_delay);
    _pending = false;
    Log::Info("SegmentCompleteOfferController: new league window, reward {} ({})", _newLeague.Money,
              _newLeague.CarSprite);
    if (_show) _show(_newLeague);
}

}  // namespace heave
