// The response micro-cache, against a plain model: a map from path to the
// payload stored and the second it goes stale. The input is a sequence of up
// to 32 evaluations on one cache, each a control byte and what it asks for: a path
// (one of four that differ only slightly, or up to three bytes of the input),
// and a time (a step forward of up to 255 seconds, any second, a second near
// the end of the clock's count, or a clock reading, before 1970 or not).
// Each evaluation is a hit exactly when the model holds a fresh entry, which
// it then returns unchanged; otherwise the origin is called once and its
// payload stored for 60 seconds (until the end of time, near it). A reading
// before 1970 throws ClockBeforeEpoch before anything is called or stored.
// The cache holds exactly the model's entries throughout.
#include <chrono>
#include <cstdint>
#include <ratio>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "talmaris/clock.h"
#include "talmaris/micro_cache.h"

namespace {

using namespace talmaris;
using namespace talmaris::fuzz;

struct ModelEntry {
  std::string path;
  std::string payload;
  std::uint64_t expires_at;
};

// The entries stored, one per path, in the order first stored; searched one
// by one, as the few paths an input names allow.
class Model {
 public:
  ModelEntry* find(std::string_view path) {
    for (ModelEntry& entry : entries_) {
      if (entry.path == path) return &entry;
    }
    return nullptr;
  }
  void store(std::string_view path, const std::string& payload, std::uint64_t expires_at) {
    if (ModelEntry* entry = find(path)) {
      entry->payload = payload;
      entry->expires_at = expires_at;
    } else {
      entries_.push_back(ModelEntry{std::string(path), payload, expires_at});
    }
  }
  std::size_t size() const { return entries_.size(); }
  const std::vector<ModelEntry>& entries() const { return entries_; }

 private:
  std::vector<ModelEntry> entries_;
};

// The reading the clock below gives; set before each evaluation that reads it.
ClockReading reading;
ClockReading fuzz_clock() { return reading; }

constexpr std::string_view PATHS[] = {"/products/top", "/products/Top", "/products/top/", "/products/top "};

void check_entry(const MicroCache& cache, Model& model, std::string_view path) {
  const CacheEntry* entry = cache.find(path);
  const ModelEntry* expected = model.find(path);
  if (expected == nullptr) {
    FUZZ_CHECK(entry == nullptr, "an entry nothing stored for " + printable(path));
  } else {
    FUZZ_CHECK(entry != nullptr && entry->payload == expected->payload && entry->expires_at == expected->expires_at,
               "no such entry for " + printable(path));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes bytes(as_text(data, size));
  MicroCache cache;
  Model model;
  std::uint64_t now = 0;
  int origin_calls = 0;
  // A few dozen evaluations reach every state a path can be in; longer
  // inputs would only spend the seconds on the same ones.
  for (std::size_t step = 0; step < 32 && !bytes.rest().empty(); ++step) {
    const unsigned char control = bytes.next();
    const std::string path((control & 0x80) != 0 ? bytes.take(control & 3) : PATHS[control & 3]);
    const std::string payload = "payload " + std::to_string(step);
    const MicroCache::Origin origin = [&] {
      ++origin_calls;
      return std::string(payload);
    };
    origin_calls = 0;

    CacheEvaluation evaluation;
    switch ((control >> 2) & 3) {
      case 0:
        now += bytes.next();
        evaluation = cache.evaluate(path, origin, now);
        break;
      case 1:
        now = bytes.next_u64();
        evaluation = cache.evaluate(path, origin, now);
        break;
      case 2:
        now = UINT64_MAX - bytes.next();
        evaluation = cache.evaluate(path, origin, now);
        break;
      default: {
        // A clock reading in the clock's own ticks, counted from 1970.
        const auto ticks = static_cast<std::int64_t>(bytes.next_u64());
        reading = ClockReading(ClockReading::duration(ticks));
        try {
          evaluation = cache.evaluate(path, origin, fuzz_clock);
        } catch (const ClockBeforeEpoch&) {
          FUZZ_CHECK(ticks < 0, "a reading after 1970 was refused");
          FUZZ_CHECK(origin_calls == 0 && cache.size() == model.size());
          check_entry(cache, model, path);
          continue;
        }
        FUZZ_CHECK(ticks >= 0, "a reading before 1970 was taken");
        using Period = ClockReading::period;
        static_assert(Period::num == 1, "the clock counts fractions of a second");
        now = static_cast<std::uint64_t>(ticks) / Period::den;
        break;
      }
    }

    const ModelEntry* stored = model.find(path);
    if (stored != nullptr && now < stored->expires_at) {
      FUZZ_CHECK(evaluation.hit && origin_calls == 0, "a fresh entry was missed: " + printable(path));
      FUZZ_CHECK(evaluation.payload == stored->payload, printable(path));
    } else {
      FUZZ_CHECK(!evaluation.hit && origin_calls == 1, "no fresh entry, yet a hit: " + printable(path));
      FUZZ_CHECK(evaluation.payload == payload, printable(path));
      model.store(path, payload, now > UINT64_MAX - MICRO_CACHE_TTL_SECS ? UINT64_MAX : now + MICRO_CACHE_TTL_SECS);
    }
    FUZZ_CHECK(cache.size() == model.size());
    check_entry(cache, model, path);
  }
  for (const ModelEntry& entry : model.entries()) check_entry(cache, model, entry.path);
  return 0;
}
