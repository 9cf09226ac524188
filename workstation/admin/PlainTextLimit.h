#pragma once

class QPlainTextEdit;

// A multi-line field keeps at most maxChars characters, however the text arrives; the cursor stays at
// the end of what was kept.
void limitPlainTextLength(QPlainTextEdit* field, int maxChars);
