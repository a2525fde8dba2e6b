// Routines on 8-bit strings, shared by the whole program. Every routine works
// in buffers its caller owns; none allocates and none reports an error.
//
// A length-prefixed string, as the message base files store texts: byte 0
// holds the length L (0 to 255, unsigned), bytes 1 to L the characters, and no
// terminator follows. The same characters as a zero-terminated string take
// the same L + 1 bytes, so the two conversions work in place.
#ifndef TEXT_TEXT_HELPERS_H_
#define TEXT_TEXT_HELPERS_H_

// Rewrites a length-prefixed string as a zero-terminated one in the same
// bytes. Writes bytes 0 to L only.
// REQUIRES: the buffer holds at least L + 1 bytes (L = its byte 0).
void LenStrToCStr(char* buffer);

// Rewrites a zero-terminated string as a length-prefixed one in the same
// bytes. Writes bytes 0 to L only; no terminator follows the characters.
// REQUIRES: at most 255 characters.
void CStrToLenStr(char* buffer);

// `destination` receives the last `count` characters of `source`; nothing
// when count <= 0, the whole source when count exceeds its length.
// REQUIRES: destination holds min(count, strlen(source)) + 1 bytes.
void RightStr(const char* source, char* destination, int count);

// `destination` receives the first `count` bytes of `source`, copied without
// stopping at a terminator, and a terminator after them; nothing when
// count <= 0.
// REQUIRES: source provides `count` readable bytes; destination count + 1.
void LeftStr(const char* source, char* destination, int count);

// Removes blanks (space, tab) at both ends, in place.
void TrimBlanks(char* text);

// `destination` receives `source` without any CR or LF. The two may be the
// same buffer.
void StripLineBreaks(const char* source, char* destination);

// StripLineBreaks in place, then TrimBlanks.
void CleanLine(char* text);

#endif  // TEXT_TEXT_HELPERS_H_
