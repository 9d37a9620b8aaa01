// Building and signing one analytics record of 20 values (JsonCpp's compact
// writer, then MD5 of body and suffix), beside its two halves alone: the
// body, and OpenSSL's MD5 of a buffer of the body's length. The Python
// reference (json.dumps + hashlib.md5 of the same object) and `openssl speed
// md5` run from analytics_record_reference.py.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <string>
#include <vector>

#include "iPhone/BrenilAnalytics.h"

namespace
{
const char* const SUFFIX = "bench-suffix-016";

// The record analytics_record_reference.py builds: 8 ints, 6 floats, 6 texts.
std::vector<BrenilAnalytics::Value> TwentyValues()
{
    static const char* const names[] = {"day", "stock", "dwellers", "alive", "food", "water", "wood", "parts",
                                        "heat", "hunger", "thirst", "fatigue", "sadness", "health",
                                        "scenario", "location", "weather", "visitor", "trader", "event"};
    static const char* const texts[] = {"SampleScenario", "Supermarket", "snow", "Ana", "Franko", "raid"};
    std::vector<BrenilAnalytics::Value> values;
    for (int i = 0; i < 20; ++i)
    {
        BrenilAnalytics::Value v{names[i], i < 8 ? 0 : i < 14 ? 1 : 2, i * 7, 0.1f * static_cast<float>(i),
                                 i < 14 ? nullptr : texts[i - 14]};
        values.push_back(v);
    }
    return values;
}

void BM_AnalyticsBuildAndSignRecord(benchmark::State& state)
{
    const std::vector<BrenilAnalytics::Value> values = TwentyValues();
    char digest[33];
    for (auto _ : state)
    {
        const std::string body = BrenilAnalytics::WriteBody("DayEnd", values.data(), 20);
        BrenilAnalytics::ComputeDigest(body.c_str(), SUFFIX, digest);
        benchmark::DoNotOptimize(digest);
    }
}
BENCHMARK(BM_AnalyticsBuildAndSignRecord);

void BM_AnalyticsBodyOnly(benchmark::State& state)
{
    const std::vector<BrenilAnalytics::Value> values = TwentyValues();
    for (auto _ : state)
        benchmark::DoNotOptimize(BrenilAnalytics::WriteBody("DayEnd", values.data(), 20));
}
BENCHMARK(BM_AnalyticsBodyOnly);

// The hash alone over as many bytes as the signed text.
void BM_AnalyticsOpenSslMd5OfTheSameLength(benchmark::State& state)
{
    const std::vector<BrenilAnalytics::Value> values = TwentyValues();
    const std::string text = BrenilAnalytics::WriteBody("DayEnd", values.data(), 20) + SUFFIX;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    for (auto _ : state)
    {
        EVP_Digest(text.data(), text.size(), digest, &size, EVP_md5(), nullptr);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_AnalyticsOpenSslMd5OfTheSameLength);
}  // namespace
