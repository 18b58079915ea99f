#pragma once

#include "ConnectionProfile.h"
#include "DataRecords.h"
#include "SignIn.h"

#include <atomic>
#include <chrono>
#include <string>

// How a sign-in's account check ended: the codes of WM_LOGIN_RESULT.
enum LoginResultCode {
    kLoginRefused = 0,        // the account was never accepted, no database error
    kLoginSignedIn = 1,
    kLoginDatabaseError = 2,  // not cancelled; the last error's text comes along
    kLoginCancelled = 3,      // a database error, and the user cancelled
};

struct LoginRequest {
    ConnectionProfile profile;
    std::string account;   // UTF-8
    std::string password;  // UTF-8
};

struct LoginOutcome {
    LoginResultCode code = kLoginRefused;
    std::string errorText;  // UTF-8, at most kMaxErrorText bytes
    int errorCode = 0;      // the error's CMySQLError code
    UserRecord user{};      // the signed-in user's row
    SignInId signIn = kNoSignIn;  // SignInWith's, once adopted
};

inline constexpr int kLoginAttempts = 5;
inline constexpr int kMySqlServerPort = 3306;
inline constexpr size_t kMaxErrorText = 1023;

// Checks the account against table user through the SSH tunnel, on the
// calling (worker) thread. Each attempt starts the tunnel on the session's
// local port and asks through a fresh connection with the session's MySQL
// account; a failed attempt moves the port on by 8 and pauses 100 ms. Up to
// five attempts; a set `cancelled` ends the run after the running one. A
// tunnel refusal (host key, a port held by another program, unusable
// values) ends the run at once, as a database error with its text.
LoginOutcome CheckLogin(const LoginRequest& request, const std::atomic<bool>& cancelled);

// How long the last sign-in's accepted work may go on finishing through its
// own tunnel before a new sign-in takes the tunnel over.
inline constexpr std::chrono::milliseconds kLastSignInFinishLimit{10000};

// The MySQL account a profile names.
DbAccount AccountOf(const ConnectionProfile& profile);

// CheckLogin under a sign-in of its own, proposed with the profile's MySQL
// account: it becomes the program's current sign-in when the check
// succeeds and is discarded otherwise, its writes checked for the signed-in
// user's rights (SetSignInStaff). The last sign-in must have ended.
LoginOutcome SignInWith(const LoginRequest& request, const std::atomic<bool>& cancelled);

// What ended a sign-in: the log line says which, so that an exit's losses are
// not read as a switch's.
enum class SignInEnding { kSwitch, kExit };

// The log line that names what an ended sign-in left undone, and the
// statements it could not stop on the server (program code page); empty
// when nothing.
std::string UnfinishedWorkLine(const UnfinishedWork& unfinished, SignInEnding ending);

// The log line of an exit cut short: by its deadline after `limit`, or
// (`signal` not 0) by the termination signal that began it coming again; the
// step it was at and what was still under way (program code page).
std::string ForcedExitLine(std::chrono::seconds limit, int signal, const wchar_t* step, const WorkUnderWay& underWay);
