#pragma once

#include "ThreadQueue.h"
#include "WinTypes.h"

// Thread messages between the worker libraries' controllers and their
// workers. All are posted with PostMsg; lParam is always 0.
inline constexpr UINT WM_QUIT = platform::kQuitMessage;  // to any controller, from its Stop(-1)
inline constexpr UINT WM_URLJOB_DONE = 0x1500;           // wParam: the URL engine's slot 0..9
inline constexpr UINT WM_URLJOB_WATCHDOG = 0x1503;       // the URL engine's watchdog
inline constexpr UINT WM_360_URLLIST_READY = 0x1501;     // the 360 check has its result list
inline constexpr UINT WM_360_FETCH_DONE = 0x1502;        // wParam: the 360 check's fetch slot
inline constexpr UINT WM_PAGE_FETCH_DONE = 0x1522;       // wParam: the page search's or rank resolver's fetch slot
inline constexpr UINT WM_FETCH_WATCHDOG = 0x1525;        // the 360 check's and page search's watchdog
inline constexpr UINT WM_RANKPOS_WATCHDOG = 0x1533;      // the rank resolver's watchdog
inline constexpr UINT WM_WORDINFO_WORKER_DONE = 0x1544;  // wParam: the keyword engine's slot 0..19
inline constexpr UINT WM_WORDINFO_WATCHDOG = 0x1555;     // the keyword engine's watchdog

// Timer entries of the watchdogs; each fires every third tick of a second.
inline constexpr int IDT_WORDINFO_WATCHDOG = 0x1254;
inline constexpr int IDT_FETCH_WATCHDOG = 0x1144;
inline constexpr int IDT_URLJOB_WATCHDOG = 0x1145;

// How long a worker may go without any answer from a server before its
// watchdog asks it to stop, before ScaledMs.
inline constexpr DWORD WORDINFO_STALE_MS = 80000;  // a keyword job
inline constexpr DWORD SEARCH360_STALE_MS = 30000;  // a 360 result-page fetch
inline constexpr DWORD FINDWORDS_STALE_MS = 15000;  // a fingerprint page fetch
inline constexpr DWORD RANKPOS_STALE_MS = 30000;    // a rank resolver's link
inline constexpr DWORD URLJOB_STALE_MS = 60000;     // a URL job: its inclusion query, page and rank search
