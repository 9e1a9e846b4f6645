/*
 * Times the JSON code on documents built in memory: a large table is written and parsed, a small
 * settings-like document only parsed. Each benchmark prepares its input before the timed loop, and
 * the parsers read text that to_json produced, so a change to the writer's output also changes
 * what they measure.
 */
#include "ov/json.h"

#include <benchmark/benchmark.h>

namespace {

// A LUT document's size: 17³ entries of three numbers, the largest text the program reads.
ov::json::value lut_document()
{
    ov::json::value doc = ov::json::make_object("name", "bench", "size", 17);
    // Entry i holds i, 2i and 3i, so the last of the 4913 is 4912, 9824, 14736.
    ov::json::value table{ov::json::elements{}};
    for (int i = 0; i < 17 * 17 * 17; ++i)
        table.as_array().push_back(ov::json::value(ov::json::elements{i, i * 2, i * 3}));
    doc.add("table", table);
    return doc;
}

// Six small keyed objects, so parsing it is mostly about member names, unlike the table's bare
// number arrays.
ov::json::value preset_document()
{
    ov::json::value doc = ov::json::make_object("version", 1, "skin_protect", true);
    ov::json::value points{ov::json::elements{}};
    for (int i = 0; i < 6; ++i)
        points.as_array().push_back(
            ov::json::make_object("source_r", i * 1000, "target_g", 65535 - i, "radius", 21845, "falloff", 2));
    doc.add("points", points);
    return doc;
}

void write_lut(benchmark::State& state)
{
    const auto doc = lut_document();
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.to_json(true, 0, "%f"));
}

void parse_lut(benchmark::State& state)
{
    const std::string text = lut_document().to_json(true, 0, "%f");
    for (auto _ : state)
        benchmark::DoNotOptimize(ov::json::parse(text));
    // Each iteration parses the whole text once, so the rate is per byte of JSON input.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void parse_preset(benchmark::State& state)
{
    const std::string text = preset_document().to_json(true, 0, "%f");
    for (auto _ : state)
        benchmark::DoNotOptimize(ov::json::parse(text));
}

} // namespace

BENCHMARK(write_lut);
BENCHMARK(parse_lut);
BENCHMARK(parse_preset);
