// The lookup of named keys and the UTF-8 decoder every backend's text goes through.
#include "platform/core/keys.h"

#include <cstring>

namespace platform::internal {

const NamedKey* FindNamedKey(const char* name) {
  for (const NamedKey& key : kNamedKeys) {
    if (std::strcmp(key.name, name) == 0) return &key;
  }
  return nullptr;
}

int32_t DecodeUtf8(const char* bytes, size_t size, int* length) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
  *length = 1;
  if (size == 0) return -1;
  const unsigned char lead = p[0];
  if (lead < 0x80) return lead;
  int needed;
  uint32_t codePoint, smallest;
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 2, codePoint = lead & 0x1F, smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 3, codePoint = lead & 0x0F, smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 4, codePoint = lead & 0x07, smallest = 0x10000;
  } else {
    // A continuation byte without its lead, the lead of an overlong pair (C0,
    // C1) or of a sequence past U+10FFFF: the continuation bytes after it go too.
    while (static_cast<size_t>(*length) < size && (p[*length] & 0xC0) == 0x80) ++*length;
    return -1;
  }
  int k = 1;
  for (; k < needed && static_cast<size_t>(k) < size && (p[k] & 0xC0) == 0x80; ++k) {
    codePoint = (codePoint << 6) | (p[k] & 0x3F);
  }
  *length = k;
  if (k != needed) return -1;  // truncated
  if (codePoint < smallest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
    return -1;
  return static_cast<int32_t>(codePoint);
}

}  // namespace platform::internal
