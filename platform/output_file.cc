/*
 * Decides whether a report would hit a protected file, first by file identity, then by name within
 * the protected directory, which also covers names not yet in use.
 */
#include "platform/output_file.h"

bool SameNameIgnoringCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
    if (x != y) return false;
  }
  // Equal only if both ended together: "log" against "LOG.txt" stops at the dot.
  return *a == *b;
}

bool WouldTouchProtected(const FileIdentity& file, const FileIdentity& directory, const char* leaf,
                         const ProtectedFiles& keep) {
  for (const FileIdentity& kept : keep.files)
    if (SameFile(file, kept)) return true;
  if (!SameFile(directory, keep.directory)) return false;
  for (const std::string& name : keep.names)
    if (SameNameIgnoringCase(leaf, name.c_str())) return true;
  return false;
}
