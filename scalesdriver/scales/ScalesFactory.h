#pragma once

class IScalesObject;

// The scale object of a type number, or null for type 6, numbers outside 0-20 and types whose class is
// not built. The caller owns the object.
IScalesObject* CreateScalesObject(int type);

// The types of each family of FrameFamilyOf (ScaleTypes.h).
IScalesObject* createTextProtocolScale(int type);
IScalesObject* createBinaryProtocolScale(int type);
