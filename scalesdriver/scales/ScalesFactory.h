#pragma once

class IScalesObject;

// The scale object of a type number, or null for type 6, numbers outside 0-20 and types whose class is
// not built. The caller owns the object.
IScalesObject* CreateScalesObject(int type);

// Types with text frames: 2, 3, 5, 7, 8, 9, 11, 12, 15, 16, 19.
IScalesObject* createTextProtocolScale(int type);
// Types with binary and coded frames: 0, 1, 4, 10, 13, 14, 17, 18.
IScalesObject* createBinaryProtocolScale(int type);
