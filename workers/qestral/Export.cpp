/*
 * C entry point making a CGetWordInfo; null when allocation fails.
 */
#include "GetWordInfo.h"
#include "GetWordInfoEngine.h"

#include <new>

extern "C" IGetWordInfo* CreateGetWordInfo() { return new (std::nothrow) GETWORDINFO_QV::CGetWordInfo; }
