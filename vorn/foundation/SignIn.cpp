#include "SignIn.h"

#include "MySql.h"
#include "Session.h"
#include "Tunnel.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <set>
#include <mutex>

namespace {

enum class State { Proposed, Current, Ended };

struct CountedWork {
    std::string name;
    bool started = false;
};

struct Record {
    DbAccount account;
    std::string staff;  // the login of table user it was checked for
    State state = State::Proposed;
    bool ending = false;  // its end waits for its work
    std::map<std::uint64_t, CountedWork> work;  // by ticket
    std::multiset<unsigned long> statements;    // server ids of the connections under way
};

// Connects admitted before an end get this long after the end's wait to
// finish; a connect held up longer by a dead tunnel is not waited for, and
// its statements are refused.
constexpr auto kConnectGrace = std::chrono::seconds(2);

// The tunnel as it is: a connection that stops statements makes one
// attempt and never restarts plink, which at a switch would carry the next
// organisation and at exit is about to end.
class TunnelAsItIs final : public ITunnelLink {
public:
    State Inspect(unsigned short localPort) override { return SessionTunnel().Inspect(localPort); }
    TunnelStart Restart(unsigned) override { return TunnelStart::Deferred; }
};

// A tunnel that answers connects and kills within this; one that does not
// (plink stopped, the network gone) is not waited for longer, so that a
// switch goes on and an exit keeps within its bound.
constexpr MySqlTimeouts kStopTimeouts{3, 3, 3};

// Stops the statements on the server through a connection of their own
// account, while the tunnel is still theirs: each is rolled back unless it
// had committed. False when there was no connection to do it: a cut-off
// client does not end a statement that waits for a lock on the server.
bool StopStatements(const DbAccount& account, const std::set<unsigned long>& serverThreads)
{
    if (serverThreads.empty() || !account.Complete())
        return true;
    TunnelAsItIs tunnel;
    CInterfacePtr<IMySQL> db(CreateMySQL(tunnel, kStopTimeouts));
    if (!db)
        return false;
    try {
        db->Connect("127.0.0.1", GetTunnelPort(), account.user.c_str(), account.password.c_str());
    } catch (const CMySQLError&) {
        return false;
    }
    bool stopped = true;
    for (unsigned long serverThread : serverThreads) {
        try {
            db->Execute(("kill connection " + std::to_string(serverThread)).c_str());
        } catch (const CMySQLError& e) {
            // Unknown thread: it ended meanwhile.
            stopped = stopped && !IsConnectionFailure(e.code);
        }
    }
    return stopped;
}

class Registry {
public:
    static Registry& Instance()
    {
        static Registry registry;
        return registry;
    }

    std::mutex lock;
    std::condition_variable workEnded;
    // Held shared by a connect, exclusively by the end of a sign-in.
    std::shared_timed_mutex gate;
    std::map<SignInId, Record> records;
    std::atomic<SignInId> current{kNoSignIn};
    SignInId lastSignIn = kNoSignIn;
    std::uint64_t lastTicket = 0;

    Record* Find(SignInId signIn)
    {
        const auto found = records.find(signIn);
        return found == records.end() ? nullptr : &found->second;
    }

    static bool Open(const Record* record) { return record && record->state != State::Ended; }

    // An ended sign-in is forgotten once none of its work is counted.
    void ForgetIfDone(SignInId signIn)
    {
        const Record* record = Find(signIn);
        if (record && record->state == State::Ended && record->work.empty())
            records.erase(signIn);
    }

    // Marks the sign-in ended (its connections and named work are refused
    // from now on), waits until `connectsBy` for the connects under way,
    // names what it leaves undone to `named`, then stops its statements;
    // those it could not stop are told to `named` again.
    // `guard` holds `lock` on entry and on return. An end that another has
    // begun already leaves nothing more.
    UnfinishedWork End(SignInId signIn, std::unique_lock<std::mutex>& guard,
                       std::chrono::steady_clock::time_point connectsBy, const UnfinishedNotice& named = {})
    {
        UnfinishedWork unfinished;
        Record* record = Find(signIn);
        if (!Registry::Open(record))
            return unfinished;
        record->state = State::Ended;
        if (current == signIn)
            current = kNoSignIn;
        guard.unlock();
        // A connect admitted before the end finishes through the sign-in's
        // own tunnel; none starts after this.
        if (gate.try_lock_until(connectsBy))
            gate.unlock();
        guard.lock();
        if (!(record = Find(signIn)))
            return unfinished;
        for (const auto& [ticket, work] : record->work)
            if (!work.name.empty())
                (work.started ? unfinished.interrupted : unfinished.refused).push_back(work.name);
        const DbAccount account = record->account;
        const std::set<unsigned long> statements(record->statements.begin(), record->statements.end());
        ForgetIfDone(signIn);
        guard.unlock();
        if (named)
            named(unfinished);
        if (!StopStatements(account, statements)) {
            unfinished.unstopped = statements.size();
            if (named)
                named(UnfinishedWork{{}, {}, unfinished.unstopped});
        }
        guard.lock();
        return unfinished;
    }
};

thread_local std::optional<SignInId> t_signIn;

} // namespace

SignInId CurrentSignIn()
{
    return t_signIn ? *t_signIn : Registry::Instance().current.load();
}

SignInScope::SignInScope(SignInId signIn) : previous_(t_signIn)
{
    t_signIn = signIn;
}

SignInScope::~SignInScope()
{
    t_signIn = previous_;
}

SignInWork::SignInWork(std::string name) : signIn_(CurrentSignIn()), name_(std::move(name))
{
    Registry& registry = Registry::Instance();
    std::lock_guard guard(registry.lock);
    Record* record = registry.Find(signIn_);
    if (!Registry::Open(record))
        return;
    ticket_ = ++registry.lastTicket;
    record->work.emplace(ticket_, CountedWork{name_});
}

SignInWork::SignInWork(SignInWork&& other) noexcept
    : signIn_(other.signIn_), name_(std::move(other.name_)), ticket_(other.ticket_)
{
    other.ticket_ = 0;
}

SignInWork::~SignInWork()
{
    if (ticket_ == 0)
        return;
    Registry& registry = Registry::Instance();
    std::lock_guard guard(registry.lock);
    if (Record* record = registry.Find(signIn_)) {
        record->work.erase(ticket_);
        if (record->work.empty())
            registry.workEnded.notify_all();
        registry.ForgetIfDone(signIn_);
    }
}

bool SignInWork::Start()
{
    Registry& registry = Registry::Instance();
    std::lock_guard guard(registry.lock);
    Record* record = registry.Find(signIn_);
    if (!Registry::Open(record))
        return name_.empty();
    if (const auto work = record->work.find(ticket_); work != record->work.end())
        work->second.started = true;
    return true;
}

SignInAdmission::SignInAdmission(SignInId signIn) : gate_(Registry::Instance().gate)
{
    // Before the first sign-in there is no account: a connect then finds
    // it incomplete, as it always did.
    if (signIn == kNoSignIn)
        return;
    Registry& registry = Registry::Instance();
    std::lock_guard guard(registry.lock);
    const Record* record = registry.Find(signIn);
    if (!Registry::Open(record))
        throw CMySQLError(kSignInEndedText, kSignInEndedError);
    account_ = record->account;
}

SignInAdmission SignInBinding::Admit()
{
    if (!bound_ && CurrentSignIn() != kNoSignIn)
        bound_ = CurrentSignIn();
    return SignInAdmission(bound_.value_or(kNoSignIn));
}

SignInStatement::SignInStatement(SignInId signIn, unsigned long serverThread)
    : signIn_(signIn), serverThread_(serverThread)
{
    Registry& registry = Registry::Instance();
    std::lock_guard guard(registry.lock);
    Record* record = registry.Find(signIn_);
    if (!Registry::Open(record))
        throw CMySQLError(kSignInEndedText, kSignInEndedError);
    record->statements.insert(serverThread_);
}

SignInStatement::~SignInStatement()
{
    Registry& registry = Registry::Instance();
    std::lock_guard guard(registry.lock);
    if (Record* record = registry.Find(signIn_))
        if (const auto found = record->statements.find(serverThread_); found != record->statements.end())
            record->statements.erase(found);
}

namespace {

std::mutex g_hookLock;
std::function<void()> g_statementStartHook;

} // namespace

void SetStatementStartHook(std::function<void()> hook)
{
    std::lock_guard guard(g_hookLock);
    g_statementStartHook = std::move(hook);
}

void RunStatementStartHook()
{
    std::function<void()> hook;
    {
        std::lock_guard guard(g_hookLock);
        hook = g_statementStartHook;
    }
    if (hook)
        hook();
}

bool IsSignInOpen(SignInId signIn)
{
    Registry& registry = Registry::Instance();
    std::lock_guard guard(registry.lock);
    return Registry::Open(registry.Find(signIn));
}

void SetSignInStaff(SignInId signIn, std::string login)
{
    Registry& registry = Registry::Instance();
    std::lock_guard guard(registry.lock);
    if (Record* record = registry.Find(signIn))
        record->staff = std::move(login);
}

std::string SignInStaff(SignInId signIn)
{
    Registry& registry = Registry::Instance();
    std::lock_guard guard(registry.lock);
    const Record* record = registry.Find(signIn);
    return record ? record->staff : std::string();
}

SignInId ProposeSignIn(DbAccount account)
{
    Registry& registry = Registry::Instance();
    std::lock_guard guard(registry.lock);
    const SignInId signIn = ++registry.lastSignIn;
    registry.records.emplace(signIn, Record{std::move(account), {}, State::Proposed, false, {}, {}});
    return signIn;
}

void AdoptSignIn(SignInId signIn)
{
    Registry& registry = Registry::Instance();
    std::unique_lock guard(registry.lock);
    Record* record = registry.Find(signIn);
    if (!Registry::Open(record))
        return;
    record->state = State::Current;
    if (const SignInId previous = registry.current; previous != kNoSignIn && previous != signIn)
        registry.End(previous, guard, std::chrono::steady_clock::now() + kConnectGrace);
    registry.current = signIn;
}

void DiscardSignIn(SignInId signIn)
{
    Registry& registry = Registry::Instance();
    std::unique_lock guard(registry.lock);
    if (registry.Find(signIn) && registry.current != signIn)
        registry.End(signIn, guard, std::chrono::steady_clock::now() + kConnectGrace);
}

bool IsSignInEnding(SignInId signIn)
{
    Registry& registry = Registry::Instance();
    std::lock_guard guard(registry.lock);
    const Record* record = registry.Find(signIn);
    return Registry::Open(record) && record->ending;
}

bool CurrentSignInBusy()
{
    Registry& registry = Registry::Instance();
    std::lock_guard guard(registry.lock);
    const Record* record = registry.Find(registry.current);
    return record && !record->work.empty();
}

WorkUnderWay SignInWorkUnderWay()
{
    WorkUnderWay underWay;
    {
        Registry& registry = Registry::Instance();
        std::lock_guard guard(registry.lock);
        for (const auto& [signIn, record] : registry.records) {
            for (const auto& [ticket, work] : record.work)
                if (!work.name.empty())
                    underWay.named.push_back(work.name);
            underWay.statements += record.statements.size();
        }
    }
    underWay.results = PendingResults::StillToStore();
    return underWay;
}

UnfinishedWork EndCurrentSignIn(std::chrono::milliseconds limit, const UnfinishedNotice& named)
{
    Registry& registry = Registry::Instance();
    std::unique_lock guard(registry.lock);
    const SignInId ending = registry.current;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    if (Record* record = registry.Find(ending); record && !record->work.empty())
        record->ending = true;
    registry.workEnded.wait_until(guard, deadline, [&] {
        const Record* record = registry.Find(ending);
        return !record || record->work.empty();
    });
    return registry.End(ending, guard, std::max(deadline, std::chrono::steady_clock::now()) + kConnectGrace, named);
}
