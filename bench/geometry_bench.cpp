// Costs of the geometry the sprites run every frame: rotated-box overlap (far pairs leave after
// one distance check), rotated bounds, segment clipping, and the hull of a point cloud.
#include <benchmark/benchmark.h>

#include <random>

#include "fenlow/core/geometry.h"
#include "orv2/list_impl.h"

// The positions lie about 361 apart while the diagonal of a 40 x 20 box is about 45, so the boxes
// stay apart at every angle.
static void BM_RotatedRectsOverlapFar(benchmark::State& state) {
    Point size(40, 20);
    float fAngle = 0;
    for (auto _ : state) {
        // The angle changes with each call, so the compiler cannot compute the result once and
        // reuse it.
        fAngle += 1.0f;
        benchmark::DoNotOptimize(
            rotatedRectsOverlap(Point(0, 0), size, fAngle, Point(300, 200), size, -fAngle));
    }
}
BENCHMARK(BM_RotatedRectsOverlapFar);

// Here the positions are only about 36 apart, less than a box's diagonal of about 45, so distance
// alone cannot rule out an overlap and the full test has to run.
static void BM_RotatedRectsOverlapNear(benchmark::State& state) {
    Point size(40, 20);
    float fAngle = 0;
    for (auto _ : state) {
        fAngle += 1.0f;
        benchmark::DoNotOptimize(
            rotatedRectsOverlap(Point(0, 0), size, fAngle, Point(35, 10), size, -fAngle));
    }
}
BENCHMARK(BM_RotatedRectsOverlapNear);

static void BM_RotatedBounds(benchmark::State& state) {
    Point min, max;
    float fAngle = 0;
    for (auto _ : state) {
        fAngle += 1.0f;
        rotatedBounds(Point(-20, -10), Point(20, 10), fAngle, min, max);
        // Both results come back through reference arguments, so each needs a use of its own.
        benchmark::DoNotOptimize(min);
        benchmark::DoNotOptimize(max);
    }
}
BENCHMARK(BM_RotatedBounds);

static void BM_ClipSegmentThroughCorners(benchmark::State& state) {
    const Rect rect(10, 20, 110, 80);
    for (auto _ : state) {
        // The ends are made anew in each iteration, so every call starts from the unclipped
        // segment. Both lie outside the rectangle in x and in y: the line enters at (15, 80) and
        // leaves at (105, 20).
        Point p1(0, 90), p2(120, 10);
        benchmark::DoNotOptimize(clipSegment(p1, p2, rect));
    }
}
BENCHMARK(BM_ClipSegmentThroughCorners);

static void BM_ConvexHull(benchmark::State& state) {
    // The fixed seed gives repeated runs of one build the same cloud.
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> coord(-100.0f, 100.0f);
    ORV::List<Point> lPoints;
    for (int i = 0; i < state.range(0); ++i) {
        lPoints.append(Point(coord(rng), coord(rng)));
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(convexHull(lPoints));
    }
}
BENCHMARK(BM_ConvexHull)->Arg(16)->Arg(1024);

BENCHMARK_MAIN();
