#include "IString.h"

// Clears the caller's string and writes `text` followed by '!' through the
// interface table only.
extern "C" __attribute__((visibility("default"))) void FillThroughInterface(IString* out, const char* text)
{
    out->Clear();
    out->Assign(text);
    out->AppendChar('!');
}
