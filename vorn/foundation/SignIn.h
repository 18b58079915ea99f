#pragma once

#include "MyString.h"
#include "PendingResults.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

// Sign-ins follow one another, and each may reach another organisation's
// server and database through the one SSH tunnel. Every connection and
// every queued task belongs to the sign-in it was made under and works for
// that one only: once a sign-in has ended, its connections never connect
// again and its queued writes never start, so nothing made for one
// organisation runs under the next one's tunnel, account or database.
//
// A sign-in is proposed with its account (the sign-in check connects with
// it), adopted once the check succeeded (its account is then the program's)
// or discarded. Before the next one is proposed the current one ends: its
// accepted work gets a short while to finish through its own tunnel, and
// what is left is refused and named.

using SignInId = std::uint64_t;
inline constexpr SignInId kNoSignIn = 0;

// The organisation's MySQL account of one sign-in.
struct DbAccount {
    MYSTRING_QV::CMyString user;
    MYSTRING_QV::CMyString password;
    MYSTRING_QV::CMyString database;

    bool Complete() const { return !user.empty() && !password.empty() && !database.empty(); }
};

// The CMySQLError code and text of a connection or a write refused because
// its sign-in has ended (or never was adopted).
inline constexpr int kSignInEndedError = -1;
inline constexpr wchar_t kSignInEndedText[] = L"已切换登录，此操作属于上一次登录，未执行";

// The calling thread's sign-in: the one its task or thread was made under,
// else the program's current one (kNoSignIn before the first and between
// two).
SignInId CurrentSignIn();

// Makes `signIn` the calling thread's own while it lives.
class SignInScope {
public:
    explicit SignInScope(SignInId signIn);
    ~SignInScope();
    SignInScope(const SignInScope&) = delete;
    SignInScope& operator=(const SignInScope&) = delete;

private:
    std::optional<SignInId> previous_;
};

// One piece of work a sign-in accepted, counted from its acceptance to its
// end, so that the sign-in's end can wait for it. A named work is a write
// the user asked for: it does not start once its sign-in has ended, and the
// end names it among the work not done.
class SignInWork {
public:
    // For the calling thread's sign-in.
    explicit SignInWork(std::string name = {});
    ~SignInWork();
    SignInWork(SignInWork&& other) noexcept;
    SignInWork& operator=(SignInWork&&) = delete;
    SignInWork(const SignInWork&) = delete;

    SignInId SignIn() const { return signIn_; }
    const std::string& Name() const { return name_; }
    // The work starts now: false, and it must not run, when it is named and
    // its sign-in has ended.
    bool Start();

private:
    SignInId signIn_;
    std::string name_;
    std::uint64_t ticket_ = 0;  // 0: nothing counted
};

// Holds a sign-in open while a connection is made for it: the sign-in cannot
// end, and the tunnel cannot be handed to the next one, until the connect
// is over. Throws CMySQLError(kSignInEndedError) when the sign-in is not
// proposed or current.
class SignInAdmission {
public:
    explicit SignInAdmission(SignInId signIn);
    const DbAccount& Account() const { return account_; }

private:
    std::shared_lock<std::shared_timed_mutex> gate_;
    DbAccount account_;
};

// The sign-in a connection works for: the one given, else the calling
// thread's at its first connect under a sign-in. Once bound it stays bound:
// a connection of an ended sign-in is refused, never lent to the next.
class SignInBinding {
public:
    SignInBinding() = default;
    explicit SignInBinding(SignInId signIn) : bound_(signIn) {}

    // Holds the sign-in open for a connect; binds first when unbound.
    SignInAdmission Admit();
    // The sign-in it is bound to, if any.
    std::optional<SignInId> Bound() const { return bound_; }

private:
    std::optional<SignInId> bound_;
};

// A statement under way on a connection of a sign-in, known by the server's
// id of the connection: the sign-in's end stops it on the server, so that
// nothing it had not committed lands after the end, even when it waits
// there for a lock (a client that is cut off does not stop it). It is
// registered only while its sign-in is open, in the same step as that
// check, so the end either sees it and stops it or it is refused: throws
// CMySQLError(kSignInEndedError) once the sign-in has ended.
class SignInStatement {
public:
    SignInStatement(SignInId signIn, unsigned long serverThread);
    ~SignInStatement();
    SignInStatement(const SignInStatement&) = delete;
    SignInStatement& operator=(const SignInStatement&) = delete;

private:
    SignInId signIn_;
    unsigned long serverThread_;
};

// Called by every operation right after its statement was registered,
// before its statements go out; a test holds one there. Empty: none.
void SetStatementStartHook(std::function<void()> hook);
void RunStatementStartHook();

// True while connections of the sign-in may work: it is proposed or current.
bool IsSignInOpen(SignInId signIn);

// The staff account (a login of table user) a sign-in was checked for.
// Every write of the sign-in checks in its own transaction that this account
// still exists and still has the right the write needs. A sign-in made with
// the database account alone (SetDbAccount) has none: its writes are not
// checked. Empty for none.
void SetSignInStaff(SignInId signIn, std::string login);
std::string SignInStaff(SignInId signIn);

// A new sign-in with `account`, for the connections of its check alone.
SignInId ProposeSignIn(DbAccount account);
// The check succeeded: the sign-in becomes the program's current one; a
// current one of another ends at once.
void AdoptSignIn(SignInId signIn);
// The check failed or was cancelled.
void DiscardSignIn(SignInId signIn);

// What an ended sign-in left undone: the writes refused before they began,
// and those that were under way when it ended (their statements are stopped
// on the server, so what they had not committed is rolled back), and how
// many of its statements could not be stopped there because the tunnel did
// not answer: those may wait on the server until their lock wait ends, and
// may still complete if they get their lock before.
struct UnfinishedWork {
    std::vector<std::string> refused;
    std::vector<std::string> interrupted;
    std::size_t unstopped = 0;

    bool Empty() const { return refused.empty() && interrupted.empty() && unstopped == 0; }
};

// True while the sign-in's end waits for its work to finish: a write done
// now is done before the end.
bool IsSignInEnding(SignInId signIn);

// Whether the current sign-in still has work under way or queued.
bool CurrentSignInBusy();

// What the program's sign-ins still have under way, the current one and
// ended ones whose work runs on: the writes by name, the statements
// running on the server for them, and the keyword results not stored yet.
// The record of an exit cut short.
struct WorkUnderWay {
    std::vector<std::string> named;
    std::size_t statements = 0;
    std::vector<PendingResults::Count> results;
};
WorkUnderWay SignInWorkUnderWay();

// Hears what an ending sign-in leaves undone as soon as it is known, before
// its statements are stopped on the server (which takes a connect, and may
// take its time-out when the network has gone); then, when some could not
// be stopped, of those alone (`unstopped`, the lists empty).
using UnfinishedNotice = std::function<void(const UnfinishedWork&)>;

// Ends the program's current sign-in, before another is proposed or the
// program ends: waits up to `limit` for its work to finish, then refuses
// the rest. The wait cannot be cut short: work that runs on is always
// either finished or named. Connects still under way get a short while
// more; once that is over they are no longer waited for, and their
// statements are refused.
UnfinishedWork EndCurrentSignIn(std::chrono::milliseconds limit, const UnfinishedNotice& named = {});
