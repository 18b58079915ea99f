#pragma once

// Every private message of the main program, by the number its windows and
// threads agree on. Kinds: P posted to a window, S sent (the sender waits),
// T posted to a thread's own queue. A parameter not mentioned is 0. Heap
// payloads travel as owned payloads of the message (MessageLayer.h) and are
// freed exactly once, delivered or not.

// Results a dialog's own worker thread posts back to the same dialog; several
// dialogs reuse these numbers.
inline constexpr unsigned int WM_DLG_RESULT = 100;   // P wParam success flag (password change: 1 done, 2 database error)
inline constexpr unsigned int WM_DLG_RESULT2 = 101;  // P wParam success flag (scoring: 1 finished)
inline constexpr unsigned int WM_DLG_RESULT3 = 102;  // P wParam success flag or keyword count; lParam keywords done
inline constexpr unsigned int WM_DLG_RESULT4 = 103;  // P wParam success flag or wordid; lParam 1 qualified, 0 not

// Sign-in.
inline constexpr unsigned int WM_LOGIN_PROFILE = 30001;  // P wParam 1 profile in place, 3 cancelled (lParam 1)
inline constexpr unsigned int WM_LOGIN_RESULT = 30002;   // P wParam 1 ok, 0 wrong account, 2 database error (payload: UTF-8 error text), 3 cancelled
inline constexpr unsigned int WM_LOGGED_IN = 30003;      // P sign-in dialog -> main frame
inline constexpr unsigned int WM_LOGIN_STAGE = 30004;    // P login thread -> sign-in dialog: wParam the progress stage, lParam the attempt
inline constexpr unsigned int WM_SIGN_IN_ENDED = 30008;  // P end thread -> sign-in dialog: the sign-in has ended for the program's exit

// Main frame, categories and keyword monitors.
inline constexpr unsigned int WM_CATEGORIES_LOADED = 30005;         // P wParam 1 (payload: the categories), 0 failed; lParam session generation
inline constexpr unsigned int WM_KEYWORDS_RELOADED = 30006;         // P wParam 1 rows, 0 error
inline constexpr unsigned int WM_TREE_MENU_COMMAND = 30007;         // P wParam menu command id
inline constexpr unsigned int WM_LOG_TEXT_QUEUED = 30009;           // P a log line was queued
inline constexpr unsigned int WM_RIBBON_CATEGORY_CHANGED = 30010;   // P wParam category index, lParam its data word
inline constexpr unsigned int WM_KEYWORD_URLS_READY = 30011;        // T wParam keyword id
inline constexpr unsigned int WM_KEYWORD_SUMMARY_READY = 30012;     // T wParam keyword id, lParam 1 when its job ended
inline constexpr unsigned int WM_SHOW_LOG_LINE = 30013;             // T to the main frame's log thread
inline constexpr unsigned int WM_ROWS_UPDATED = 30014;              // P
inline constexpr unsigned int WM_INIT_LAYOUT = 30015;               // S application -> main frame
inline constexpr unsigned int WM_LOGOUT_RESET = 30016;              // S sign-in dialog -> main frame
inline constexpr unsigned int WM_FINGERPRINT_NAMES_LOADED = 30017;  // P wParam 1 (payload: the names), 0 failed; to the main frame lParam session generation

// Projects.
inline constexpr unsigned int WM_PROJECT_ADDED = 30019;    // P lParam sign-in generation; payload: the new project's id and its maker's projectincharge, or a Failure
inline constexpr unsigned int WM_PROJECTS_LOADED = 30020;  // P wParam 1 loaded (lParam sign-in generation, payload: the projects), 0 failed (payload: a Failure); to a projects window wParam 0, the frame hands the list on
inline constexpr unsigned int WM_PROJECT_DELETED = 30022;  // P wParam project id, lParam sign-in generation; payload a Failure when it failed
inline constexpr unsigned int WM_PROJECT_UPDATED = 30023;  // P wParam project id, lParam sign-in generation; payload a Failure when it failed

// Departments and users.
inline constexpr unsigned int WM_DEPARTMENTS_LOADED = 30501;  // P lParam session generation, payload: the departments
inline constexpr unsigned int WM_DEPARTMENT_ADDED = 30502;    // P payload: the new DepartmentRecord, kept by the receiver
inline constexpr unsigned int WM_DEPARTMENT_RENAMED = 30503;  // P wParam DepartmentRecord owned by the sender
inline constexpr unsigned int WM_DEPARTMENT_DELETED = 30504;  // P wParam 1 deleted, 2 error
inline constexpr unsigned int WM_ACCOUNT_SAVED = 30505;       // P wParam UserRecord (receiver copies), lParam 1 added, 2 edited
inline constexpr unsigned int WM_ACCOUNT_DELETED = 30506;     // P wParam 1 deleted, 2 failed
inline constexpr unsigned int WM_ACCOUNTS_LOADED = 30508;     // P

// Result lists and the windows that own them.
inline constexpr unsigned int WM_LIST_SELECT_ALL = 30509;          // P list -> parent frame
inline constexpr unsigned int WM_LIST_COPY = 30510;                // P list -> parent frame
inline constexpr unsigned int WM_OUTLOOK_PAGE_CHANGED = 30511;     // P wParam page index, lParam 1 when the user chose the page
inline constexpr unsigned int WM_DOMAIN_STATS_LOADED = 30512;      // P wParam 1 loaded, 0 failed; lParam the session; payload: std::vector<DomainCount>, or the Failure
inline constexpr unsigned int WM_LIST_ITEM_CLICKED = 30513;        // P wParam row; never for a click outside the rows
inline constexpr unsigned int WM_COMPETITOR_RESORT = 30514;        // P
inline constexpr unsigned int WM_LOAD_COMPETITOR_ROWS = 30516;     // T the domain is the frame's chosen domain
inline constexpr unsigned int WM_LIST_SET_LEVEL_HIGH = 30517;      // P list -> parent frame
inline constexpr unsigned int WM_LIST_SET_LEVEL_MID = 30518;       // P list -> parent frame
inline constexpr unsigned int WM_LIST_SET_LEVEL_LOW = 30519;       // P list -> parent frame
inline constexpr unsigned int WM_SAVE_LEVEL = 30520;               // T wParam 2 high, 1 middle, 0 ordinary
inline constexpr unsigned int WM_LEVEL_SAVED = 30521;              // P wParam the level
inline constexpr unsigned int WM_FRAME_SHUTDOWN = 30522;           // P child frame with threads -> itself
// The answers of the main frame's writes (FrameWrites.h) carry a Failure as
// payload when the write failed, else the payload named here.
inline constexpr unsigned int WM_CATEGORY_KEYWORDS_CLEARED = 30523;  // P wParam tree item, lParam session generation
inline constexpr unsigned int WM_CATEGORY_ADDED = 30524;           // P wParam parent tree item, lParam session generation, payload: the new CategoryInfo
inline constexpr unsigned int WM_CATEGORY_RENAMED = 30525;         // P wParam tree item, lParam session generation, payload: the new name
inline constexpr unsigned int WM_CATEGORY_DELETED = 30526;         // P wParam tree item, lParam session generation
inline constexpr unsigned int WM_KEYWORDS_IMPORTED = 30527;        // P wParam tree item, lParam session generation
inline constexpr unsigned int WM_LIST_EXPORT = 30528;              // P list -> parent frame
inline constexpr unsigned int WM_LIST_SORT = 30529;                // P wParam sort code: N ascending, N + 10 descending
inline constexpr unsigned int WM_GROUP_URLS_LOADED = 30530;        // P payload: the group URLs; to the main frame lParam session generation
inline constexpr unsigned int WM_RELOAD_KEYWORDS = 30532;          // P wParam 0, or the category's tree item after an import
inline constexpr unsigned int WM_URL_CHECKED = 30533;              // P wParam answers, lParam run generation, payload: UrlAnswers
inline constexpr unsigned int WM_URL_SEARCH_FAILED = 30535;        // P wParam the URL engine's HaskerSearchFailure, lParam run generation, payload: the URL (std::string, code page)
inline constexpr unsigned int WM_URL_CHECK_UNREACHABLE = 30536;    // P wParam the URL engine's HaskerSearchFailure, lParam run generation
inline constexpr unsigned int WM_LIST_DELETE = 30537;              // P list -> parent frame
inline constexpr unsigned int WM_KEYWORDS_DELETED = 30538;         // P
inline constexpr unsigned int WM_CATEGORY_RECOUNT = 30539;         // P lParam the monitor's handle
inline constexpr unsigned int WM_CHILD_FRAME_ACTIVE = 30540;       // P lParam the child frame's handle
inline constexpr unsigned int WM_LOAD_DEPARTMENT_USERS = 30541;    // T wParam department id, lParam the session's sign-in
inline constexpr unsigned int WM_PROJECT_SELECTED = 30542;         // P wParam combo index
inline constexpr unsigned int WM_PAGE_ACTIVATED = 30543;           // P
inline constexpr unsigned int WM_ACCOUNT_EDIT_REQUEST = 30544;     // P user list -> main window
inline constexpr unsigned int WM_KEYWORDS_LOADED = 30545;          // P wParam keyword count, lParam the monitor's handle
inline constexpr unsigned int WM_SHOW_CAPTION_TEXT = 30546;        // P payload: the caption bar's text (std::wstring, bold parts between U+0008 marks)
inline constexpr unsigned int WM_WEB_FRAME_CLOSED = 30548;         // P wParam 1 customer centre, 2 consulting page; lParam the frame's handle
inline constexpr unsigned int WM_OPEN_SALES_PAGE = 30549;          // P wParam 1

// Notifications of trees and lists to their owner, and of closing windows.
// A child frame names itself by its handle, which no later window gets.
inline constexpr unsigned int WM_CATEGORY_TREE_SELECTED = 33001;    // P wParam the selected tree item
inline constexpr unsigned int WM_CATEGORY_FRAME_CLOSED = 33002;     // P lParam the monitor's handle
inline constexpr unsigned int WM_LIST_ROW_PICKED = 33003;           // P wParam row or -1, lParam 0 click, 1 double click
inline constexpr unsigned int WM_DEPARTMENT_TREE_SELECTED = 33004;  // P wParam the selected tree item
inline constexpr unsigned int WM_COMPETITOR_FRAME_CLOSED = 33005;   // P lParam the frame's handle
inline constexpr unsigned int WM_ACCOUNT_WND_CLOSED = 33006;        // P lParam the window's handle
inline constexpr unsigned int WM_PROJECT_FRAME_CLOSED = 33007;      // P lParam the frame's handle
inline constexpr unsigned int WM_URLCHECK_FRAME_CLOSED = 33008;     // P lParam the frame's handle
inline constexpr unsigned int WM_CHILD_SELECTION_CHANGED = 33010;   // P lParam the handle of the child frame whose selection changed

// The keyword monitor's own: its threads report to it.
inline constexpr unsigned int WM_RESULTS_STORED = 33011;  // P wParam run generation: its results are all stored
inline constexpr unsigned int WM_EXPORT_DONE = 33012;     // P wParam 1 written, 0 failed (payload: ExportOutcome, the file and the reason)
inline constexpr unsigned int WM_JOBS_ENDED = 33013;      // P every thread of the closing monitor (or inclusion check) has ended

// The main frame's category counts.
inline constexpr unsigned int WM_CATEGORY_COUNTED = 33014;  // P wParam tree item, lParam session generation, payload: the word count
// The main frame's saved fingerprint choice and group URLs (program code page).
inline constexpr unsigned int WM_CATEGORY_FINGERPRINTS_SAVED = 33016;  // P wParam tree item, lParam session generation, payload: the selection
inline constexpr unsigned int WM_GROUP_URLS_SAVED = 33017;             // P lParam session generation, payload: the group URLs

// The competitor view's own: the rows of the chosen domain arrive.
inline constexpr unsigned int WM_COMPETITOR_ROWS_LOADED = 33015;  // P wParam 1 natural, 0 promotion; lParam the view's request; payload: std::vector<CompetitorRow>, or the Failure

// A log line named work lost for good: the main frame shows its log pane.
inline constexpr unsigned int WM_LOST_WORK_NAMED = 33018;  // P
