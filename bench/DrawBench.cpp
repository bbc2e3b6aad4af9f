// Drawing one picture of the game as it plays (a full squad rushing, a rival on the road, the top bar and
// the panel) as the window does in software: the builder makes the draw list, the SDL backend's software
// painter paints it into a window-sized surface. The whole, then each half on its own.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include "platform/draw/DrawListBuilder.h"
#include "support/BusyGame.h"
#include "view/RaceView.h"
#include "view/sdl/SdlBackend.h"

namespace heave {
namespace {

struct PictureBench {
    support::BusyGame game;
    DrawListBuilder builder;
    PictureStyles styles;
    TextCache texts{nullptr};
    SoftwareRaster raster{styles, texts};
    DrawList list;
    SDL_Surface* surface = nullptr;

    PictureBench(benchmark::State& state, int width) {
        if (!game.Session()) {
            state.SkipWithError("the scene could not be built");
            return;
        }
        builder.AddMarkSource(&RaceView::Collect);
        surface = SDL_CreateRGBSurfaceWithFormat(0, width, width * 16 / 9, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!surface) state.SkipWithError("no picture surface");
    }
    ~PictureBench() {
        if (surface) SDL_FreeSurface(surface);
    }
    bool Ready() const { return surface != nullptr; }
    Scene& GetScene() { return game.Session()->GetScene(); }
    void Build() { builder.Build(GetScene(), surface->w, surface->h, list); }
    void Paint() { raster.Paint(list, surface->pixels, surface->pitch); }
};

void BM_DrawGamePicture(benchmark::State& state) {
    PictureBench bench(state, static_cast<int>(state.range(0)));
    if (!bench.Ready()) return;
    for (auto _ : state) {
        bench.GetScene().Step();  // the texts and shapes change as in play
        bench.Build();
        bench.Paint();
    }
}
BENCHMARK(BM_DrawGamePicture)->Arg(540)->Arg(1080)->Unit(benchmark::kMillisecond);

void BM_BuildDrawList(benchmark::State& state) {
    PictureBench bench(state, static_cast<int>(state.range(0)));
    if (!bench.Ready()) return;
    for (auto _ : state) {
        bench.GetScene().Step();
        bench.Build();
    }
    state.counters["items"] = static_cast<double>(bench.list.items.size());
}
BENCHMARK(BM_BuildDrawList)->Arg(540)->Unit(benchmark::kMillisecond);

void BM_PaintDrawList(benchmark::State& state) {
    PictureBench bench(state, static_cast<int>(state.range(0)));
    if (!bench.Ready()) return;
    bench.Build();
    for (auto _ : state) bench.Paint();
}
BENCHMARK(BM_PaintDrawList)->Arg(540)->Arg(1080)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace heave
