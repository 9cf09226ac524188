#pragma once

// Quotes a text for use between single quotes in an SQL statement, with SQLite's own "%q" formatter.
//
// Returns the quoted length n (and sets *len to n), or
//   -1  text is null,
//   -2  the SQLite library or one of its entry points could not be loaded (checked first),
//   -3  the formatter returned no text.
// buf may be null to ask for the length only. The text is copied (n bytes and a zero byte) only when
// *len on entry is at least n, so buf needs room for n + 1 bytes. A null len copies nothing and only
// returns n. On a negative result neither buf nor *len is touched.
//
// The SQLite library is loaded by name when this library is loaded: QUOTRIX_SQLITE_LIBRARY names it
// when set, "libsqlite3.so.0" otherwise.
#ifdef __cplusplus
extern "C" {
#endif

__attribute__((visibility("default"))) int GetStringFormatted(const char* text, char* buf, int* len);

#ifdef __cplusplus
}
#endif
