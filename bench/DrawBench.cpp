// Drawing one picture of the game as it plays (a full squad rushing, a rival on the road, the top bar and
// the panel) with the desktop renderer into a window-sized software surface: the window's cost per frame.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include "BenchGame.h"
#include "view/RaceView.h"
#include "view/Renderer.h"

namespace heave {
namespace {

void BM_DrawGamePicture(benchmark::State& state) {
    bench::BusyGame game;
    GameSession* session = game.Session();
    if (!session) {
        state.SkipWithError("the scene could not be built");
        return;
    }
    const int width = static_cast<int>(state.range(0)), height = width * 16 / 9;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* target = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!target) {
        state.SkipWithError("no software renderer");
        if (surface) SDL_FreeSurface(surface);
        return;
    }
    Renderer renderer;
    renderer.AddMarkSource(&RaceView::Collect);
    for (auto _ : state) {
        session->GetScene().Step();  // the texts and shapes change as in play
        renderer.Draw(session->GetScene(), target, width, height);
    }
    renderer.ReleaseTarget(target);
    SDL_DestroyRenderer(target);
    SDL_FreeSurface(surface);
}
BENCHMARK(BM_DrawGamePicture)->Arg(540)->Arg(1080)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace heave
