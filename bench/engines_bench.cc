// Throughput of every engine and of the command-line parser, in bytes of
// input per second, at 64 B, 4 KiB and 128 KiB and for ASCII and mixed
// non-ASCII texts. Comparing the three sizes shows how the cost grows with the
// input: the same bytes/s at every size means linear growth.
//
// The inputs are chosen so that the search-based engines scan all of them:
// nothing in them matches a signature or a crawler token, which is the
// slowest case for a scan that stops at the first match.
#include <malloc.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli.h"
#include "talmaris/access_log_vault.h"
#include "talmaris/bot_quarantine.h"
#include "talmaris/certificate_vault.h"
#include "talmaris/engine_state.h"
#include "talmaris/html_minifier.h"
#include "talmaris/micro_cache.h"
#include "talmaris/neural_waf.h"
#include "talmaris/stream_segmenter.h"

namespace {

using talmaris::EngineState;

constexpr std::int64_t SMALL = 64;
constexpr std::int64_t MEDIUM = 4 << 10;
constexpr std::int64_t LARGE = 128 << 10;

// Returns `unit` repeated to exactly `size` bytes, cut back to a character
// boundary and padded with ASCII letters, so that the text stays valid UTF-8.
std::string repeat_to(std::string_view unit, std::size_t size) {
  std::string text;
  text.reserve(size + unit.size());
  while (text.size() < size) text += unit;
  text.resize(size);
  std::size_t end = size;
  // Back up to the first byte of the last character, then drop it when it
  // does not fit whole.
  std::size_t lead = end;
  while (lead > 0 && (static_cast<unsigned char>(text[lead - 1]) & 0xc0) == 0x80) --lead;
  if (lead > 0) {
    const auto byte = static_cast<unsigned char>(text[lead - 1]);
    const std::size_t length = byte < 0x80 ? 1 : byte < 0xe0 ? 2 : byte < 0xf0 ? 3 : 4;
    if (lead - 1 + length > end) text.resize(lead - 1);
  }
  while (text.size() < size) text += 'x';
  return text;
}

// Plain request text with upper-case letters, no signature in it.
constexpr std::string_view ASCII_UNIT =
    "GET /Catalogue/Search?Query=Garden+Chairs&Page=2&Sort=Price HTTP/1.1 Accept: text/html; "
    "Shipping to Oslo, Lisbon and Bern within 5 working days. ";
// About a third of the bytes outside ASCII: accents, Greek with sigmas,
// Cyrillic, CJK and an emoji, mixed with ASCII words.
constexpr std::string_view MIXED_UNIT =
    "Grüße aus KÖLN, Straße 7; ΟΔΥΣΣΕΥΣ και Σίσυφος; Москва ЗИМА; 東京タワー 🎉 Café DÉJÀ VU. ";
constexpr std::string_view ASCII_AGENT =
    "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Firefox/128.0 Ubuntu Edition ";
constexpr std::string_view MIXED_AGENT = "Mozilla/5.0 (Linux; Ünïcødé-Brøwser ΑΓΓΕΛΟΣ) Браузер/3.1 浏览器 ";
constexpr std::string_view HTML_UNIT =
    "<div class=\"Card\">\r\n    <h2>  Garden Chairs  </h2>\n\t<p>Price: 40 EUR</p>\n\n  </div>\n";
constexpr std::string_view MIXED_HTML_UNIT =
    "<div class=\"Karte\">\n\u3000 <h2>Grüße aus Köln</h2>\u00a0\n  <p>Цена: 40 €</p>\n\n</div>\n";

// Mixed text with U+0130 and U+212A, which lower-case to ASCII letters: the
// request filter and the crawler gate must read the text around each of them
// as lower-cased, where other mixed texts are searched byte by byte only.
constexpr std::string_view LOWERING_UNIT =
    "İstanbul'da 273 \u212A; Grüße aus KÖLN, Straße 7; ΟΔΥΣΣΕΥΣ και Σίσυφος; Москва ЗИМА; 東京タワー 🎉. ";
constexpr std::string_view LOWERING_AGENT = "Mozilla/5.0 (Linux; İstanbul-Browser 273 \u212A) Браузер/3.1 浏览器 ";

// The text kinds, by the benchmark's second argument.
enum Kind : std::int64_t { ASCII = 0, MIXED = 1, LOWERING = 2 };

std::string text_for(std::string_view ascii, std::string_view mixed, const benchmark::State& state,
                     std::string_view lowering = {}) {
  const std::string_view unit = state.range(1) == ASCII ? ascii : state.range(1) == MIXED ? mixed : lowering;
  return repeat_to(unit, static_cast<std::size_t>(state.range(0)));
}

void count_bytes(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
  state.SetLabel(state.range(1) == ASCII ? "ascii" : state.range(1) == MIXED ? "mixed" : "mixed, lower-cased");
}

void BM_NeuralWafInspect(benchmark::State& state) {
  const std::string payload = text_for(ASCII_UNIT, MIXED_UNIT, state, LOWERING_UNIT);
  for (auto _ : state) benchmark::DoNotOptimize(talmaris::NeuralWaf::inspect(payload, "Mozilla/5.0"));
  count_bytes(state, payload.size());
}

void BM_BotQuarantineIntercept(benchmark::State& state) {
  const std::string user_agent = text_for(ASCII_AGENT, MIXED_AGENT, state, LOWERING_AGENT);
  EngineState engines;
  for (auto _ : state) {
    benchmark::DoNotOptimize(talmaris::BotQuarantine::intercept(engines, user_agent, "198.51.100.22"));
  }
  count_bytes(state, user_agent.size());
}

void BM_MinifyHtml(benchmark::State& state) {
  const std::string html = text_for(HTML_UNIT, MIXED_HTML_UNIT, state);
  for (auto _ : state) benchmark::DoNotOptimize(talmaris::minify_html(html));
  count_bytes(state, html.size());
}

void BM_LogAccess(benchmark::State& state) {
  const std::string path = text_for(ASCII_UNIT, MIXED_UNIT, state);
  const talmaris::UtcTime now{1767225600, 123456000};
  EngineState engines;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        talmaris::log_access(engines, "203.0.113.45", "GET", path, 200, 12.5, "bench-pepper", now));
    // Releasing the entry is part of its cost, and keeps the log from growing
    // without bound.
    engines.access_log.clear();
  }
  count_bytes(state, path.size());
}

void BM_ProvisionCertificate(benchmark::State& state) {
  const std::string domain = text_for(ASCII_UNIT, MIXED_UNIT, state);
  for (auto _ : state) benchmark::DoNotOptimize(talmaris::provision_certificate(domain));
  count_bytes(state, domain.size());
}

void BM_SegmentStream(benchmark::State& state) {
  const std::string id = text_for(ASCII_UNIT, MIXED_UNIT, state);
  EngineState engines;
  for (auto _ : state) benchmark::DoNotOptimize(talmaris::segment_stream(engines, id, 3600));
  count_bytes(state, id.size());
}

// A hit: the path is stored once, then served fresh from the cache.
void BM_MicroCacheEvaluate(benchmark::State& state) {
  const std::string path = text_for(ASCII_UNIT, MIXED_UNIT, state);
  const talmaris::MicroCache::Origin origin = [] { return std::string(R"({"products":[1,2,3]})"); };
  talmaris::MicroCache cache;
  cache.evaluate(path, origin, 1000);
  for (auto _ : state) benchmark::DoNotOptimize(cache.evaluate(path, origin, 1010));
  count_bytes(state, path.size());
}

// The command line of a `waf` run with the payload as its one large word.
void BM_ParseArguments(benchmark::State& state) {
  const std::string payload = text_for(ASCII_UNIT, MIXED_UNIT, state);
  const std::vector<std::string_view> words{"waf", "--payload", payload, "-u", "Mozilla/5.0"};
  for (auto _ : state) benchmark::DoNotOptimize(talmaris::cli::parse_arguments(words));
  count_bytes(state, payload.size());
}

// Sizes crossed with the text kind: ASCII and mixed non-ASCII.
void sizes(benchmark::internal::Benchmark* bench) {
  bench->ArgNames({"bytes", "mixed"});
  for (std::int64_t kind : {ASCII, MIXED}) {
    for (std::int64_t size : {SMALL, MEDIUM, LARGE}) bench->Args({size, kind});
  }
}

// The same, and mixed text with characters that lower-case to ASCII letters.
void sizes_and_lowering(benchmark::internal::Benchmark* bench) {
  sizes(bench);
  for (std::int64_t size : {SMALL, MEDIUM, LARGE}) bench->Args({size, LOWERING});
}

BENCHMARK(BM_NeuralWafInspect)->Apply(sizes_and_lowering);
BENCHMARK(BM_BotQuarantineIntercept)->Apply(sizes_and_lowering);
BENCHMARK(BM_MinifyHtml)->Apply(sizes);
BENCHMARK(BM_LogAccess)->Apply(sizes);
BENCHMARK(BM_ProvisionCertificate)->Apply(sizes);
BENCHMARK(BM_SegmentStream)->Apply(sizes);
BENCHMARK(BM_MicroCacheEvaluate)->Apply(sizes);
BENCHMARK(BM_ParseArguments)->Apply(sizes);

}  // namespace

int main(int argc, char** argv) {
  // The same allocator settings as the program's own start-up: large blocks
  // from the heap, freed memory kept. Otherwise every call that allocates and
  // frees 128 KiB hands the pages back to the kernel and faults them in again,
  // and the benchmark measures that instead of the engine.
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
