// An empty ICU common-data package, linked in place of ICU's 30 MB data
// library into the statically linked tests. They use ICU only for case
// mapping, whose tables are compiled into the ICU common library itself, so
// no data item is ever looked up. The layout is ICU's pointer
// table-of-contents format with no entries.
#include <unicode/udata.h>
#include <unicode/utypes.h>

#include <cstdint>

namespace {

struct EmptyCommonData {
  std::uint16_t header_size;
  std::uint8_t magic1;
  std::uint8_t magic2;
  UDataInfo info;
  char padding[8];
  std::uint32_t count;
  std::uint32_t reserved;
  const void* toc[2];
};

}  // namespace

extern "C" U_EXPORT const EmptyCommonData U_ICUDATA_ENTRY_POINT = {
    32,
    0xda,
    0x27,
    {sizeof(UDataInfo),
     0,
     U_IS_BIG_ENDIAN,
     U_CHARSET_FAMILY,
     sizeof(UChar),
     0,
     {0x54, 0x6f, 0x43, 0x50},  // "ToCP": a table of pointers
     {1, 0, 0, 0},
     {0, 0, 0, 0}},
    {},
    0,
    0,
    {nullptr, nullptr},
};
