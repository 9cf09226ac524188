#pragma once

// What the scale link knows about the scale, in grams where it is a weight.
struct ScaleState {
    bool InProcCasLP = false;
    bool VesIsNull = false;
    int PriceCodeValid = 0;
    int PriceCodeInfo = 0;
    int PriceCodeNowSend = 0;
    int PriceCodeNow = 0;
    int VesNow = 0;
    int VesOld = 0;
    int CountError = 0;
    int VesPrinted = -9999999; // nothing printed yet
    int AutoCountNow = 0;
};
