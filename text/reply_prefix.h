// The reply prefixes that mail readers put before a subject.
#ifndef TEXT_REPLY_PREFIX_H_
#define TEXT_REPLY_PREFIX_H_

// The reply prefixes at the start of `subject` ("Re:", "RE:", "re:",
// "Re^2:", "Re[2]:", repeated, with blanks before and between them) and the
// blanks after them removed, in place. A subject without such a prefix
// stays as it is.
void StripReplyPrefixes(char* subject);

#endif  // TEXT_REPLY_PREFIX_H_
