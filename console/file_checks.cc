/*
 * Both checks measure their input before copying it into a fixed stack buffer; FileExists then
 * asks the platform, while CheckFileName needs no file access and writes to the caller's name only
 * once the whole of it has passed.
 */
#include "console/file_checks.h"

#include <cstring>

#include "platform/platform.h"

namespace {

constexpr size_t kMaxNameLength = 12;
constexpr int kMaxExtensionLength = 3;
const char kAllowedCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789$%-@#&.";

}  // namespace

int16_t FileExists(const char* directory, const char* name) {
  if (directory == nullptr) directory = "";
  size_t directoryLength = std::strlen(directory);
  size_t nameLength = name ? std::strlen(name) : 0;
  // Exactly 67 characters still pass, since path has one more byte for the terminator.
  if (directoryLength + nameLength > kMaxJoinedPath) return 0;
  char path[kMaxJoinedPath + 1];
  std::memcpy(path, directory, directoryLength);
  if (nameLength > 0) std::memcpy(path + directoryLength, name, nameLength);
  path[directoryLength + nameLength] = '\0';
  return GetPlatform().PathExists(path) ? 1 : 0;
}

int16_t CheckFileName(char* name) {
  size_t length = std::strlen(name);
  if (length < 1 || length > kMaxNameLength) return 0;

  char working[kMaxNameLength + 1];
  size_t kept = 0;
  bool dotSeen = false;
  int afterDot = 0;
  for (size_t i = 0; i < length; ++i) {
    char c = name[i];
    if (dotSeen && c == '.') return 0;
    if (c != ' ') working[kept++] = c;
    // Runs before dotSeen is set, so the dot itself is not counted but dropped spaces are: "AB.X
    // " reaches 4.
    if (dotSeen) ++afterDot;
    if (afterDot > kMaxExtensionLength) return 0;
    if (c == '.') dotSeen = true;
  }
  working[kept] = '\0';

  for (size_t i = 0; i < kept; ++i) {
    if (working[i] >= 'a' && working[i] <= 'z') working[i] = static_cast<char>(working[i] - 'a' + 'A');
    // A zero byte cannot occur here, so strchr never matches the table's terminator.
    if (std::strchr(kAllowedCharacters, working[i]) == nullptr) return 0;
  }

  // kept is at most length, so this fits where the typed name stood.
  std::memcpy(name, working, kept + 1);
  return 1;
}

void ZeroInt(int16_t* value) { *value = 0; }
