/*
 * Escapes a string byte by byte, so a UTF-8 character of two bytes becomes two escapes.
 */
#include "platform/util/PercentEncoding.h"

namespace quellmar::platform {

namespace {

bool isUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

}  // namespace

std::string percentEncoded(std::string_view bytes, std::string_view alsoKept) {
  static constexpr std::string_view hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    // Where char is signed, a byte above 0x7F would be negative and index outside hex.
    const auto byte = static_cast<unsigned char>(c);
    if (isUnreserved(byte) || alsoKept.find(c) != std::string_view::npos) {
      out.push_back(c);
    } else {
      out.push_back('%');
      // 0x2F gives hex[2] and hex[15], so '/' becomes "%2F".
      out.push_back(hex[byte >> 4]);
      out.push_back(hex[byte & 0x0F]);
    }
  }
  return out;
}

}  // namespace quellmar::platform
