#pragma once

class QLineEdit;

// A password field of the workstation: every character shows as "*", in the sign-in dialog and in the
// change-password dialog alike, whatever the style would draw.
void makePasswordField(QLineEdit* field);
