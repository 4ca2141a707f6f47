/*
 * Turns a list of paths into one byte string and back. Encoder and decoder share the layout
 * through AppendU32 and ReadU32, which write and read the low byte first. The decoder keeps
 * nothing between calls, so after kIncomplete a receiver calls it again with the whole message so
 * far, from its first byte.
 */
#include "core/program/hand_off_message.h"

namespace quilvarden {

namespace {

constexpr std::string_view kMagic("QVP1", 4);

void AppendU32(std::string* out, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    out->push_back(static_cast<char>(value >> (8 * i)));
}

bool ReadU32(std::string_view in, size_t* at, uint32_t* value) {
  // `*at` must not be past the end of `in`, or the unsigned subtraction would wrap. On failure
  // neither `*at` nor `*value` changes.
  if (in.size() - *at < 4) return false;
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) {
    // The cast through uint8_t stops sign extension: where char is signed, a byte 0xFF would
    // otherwise set all the higher bits of `v` as well.
    v |= static_cast<uint32_t>(static_cast<uint8_t>(in[*at + i])) << (8 * i);
  }
  *at += 4;
  *value = v;
  return true;
}

}  // namespace

std::string EncodePathsMessage(const std::vector<std::string>& paths) {
  std::string out(kMagic);
  AppendU32(&out, static_cast<uint32_t>(paths.size()));
  for (const std::string& path : paths) {
    AppendU32(&out, static_cast<uint32_t>(path.size()));
    out += path;
  }
  return out;
}

DecodeResult DecodePathsMessage(std::string_view message,
                                std::vector<std::string>* paths) {
  paths->clear();
  if (message.size() > kHandOffMaxMessageBytes) return DecodeResult::kMalformed;
  // With under four bytes, "QV" may still grow into the magic and waits, while "QX" never can. An
  // empty message waits too.
  if (message.size() < kMagic.size()) {
    return kMagic.substr(0, message.size()) == message
               ? DecodeResult::kIncomplete
               : DecodeResult::kMalformed;
  }
  if (message.substr(0, kMagic.size()) != kMagic) {
    return DecodeResult::kMalformed;
  }
  size_t at = kMagic.size();
  uint32_t count = 0;
  if (!ReadU32(message, &at, &count)) return DecodeResult::kIncomplete;
  if (count > kHandOffMaxPaths) return DecodeResult::kMalformed;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t length = 0;
    if (!ReadU32(message, &at, &length)) return DecodeResult::kIncomplete;
    if (length == 0 || length > kHandOffMaxPathBytes) {
      return DecodeResult::kMalformed;
    }
    // Comparing with the bytes left avoids computing a position past the end. Paths read before
    // this one stay in `paths`.
    if (message.size() - at < length) return DecodeResult::kIncomplete;
    paths->emplace_back(message.substr(at, length));
    at += length;
  }
  // Bytes after the last path spoil the whole message, so the paths already decoded are dropped.
  if (at != message.size()) {
    paths->clear();
    return DecodeResult::kMalformed;
  }
  return DecodeResult::kComplete;
}

}  // namespace quilvarden
