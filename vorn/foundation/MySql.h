#pragma once

#include "TunnelLink.h"

#include <string>
#include <string_view>

// A thin object layer over MariaDB Connector/C. Every MySQL statement of the
// program runs through IMySQL; failures are thrown as CMySQLError.

// The one exception of the database layer. `message` is narrow text in the
// program's code page: the client's error text, or a fixed text of ours
// (code 0).
class CMySQLError {
public:
    CMySQLError(const char* text, int errorCode) : message(text ? text : ""), code(errorCode) {}
    CMySQLError(const wchar_t* text, int errorCode);

    std::string message;
    int code;
};

// The code of a write refused because the record it writes under (a
// project, a category or a keyword) has been deleted; the text names the
// kind of record ("分类已被删除"). A refusal from inside a statement on the
// server carries it as its error number, one the server has none of.
inline constexpr int kRecordGoneError = 45001;
// The codes of the tunnel's own failures: one it refused (a host key other
// than the pinned one, a local port another program listens on, a server
// that refuses the profile), and one that is not open.
inline constexpr int kTunnelRefusedError = 45002;
inline constexpr int kTunnelClosedError = 45003;
// The code of a write refused because the signed-in staff account has been
// deleted, or no longer has the right the write needs (administrator, or
// the project in its charge), since it signed in.
inline constexpr int kRightsGoneError = 45004;
// The code of a delete or edit refused because it would leave the
// organisation without an administrator.
inline constexpr int kLastAdministratorError = 45005;

// One result set, stored whole on the client side.
class IMySqlQuery {
public:
    virtual void Release() = 0;
    // Advances to the next row; false when there is none.
    virtual bool FetchRow() = 0;
    virtual int FieldCount() = 0;
    // A field of the current row as UTF-8, valid until the next FetchRow or
    // Release; empty for NULL and before the first row. An index beyond the
    // row throws "列索引号越界".
    virtual const char* GetField(unsigned index) = 0;

protected:
    ~IMySqlQuery() = default;
};

// One client connection. Statements are UTF-8.
class IMySQL {
public:
    virtual void Release() = 0;
    // Connects in up to four attempts, each only when the listener on the
    // port is the tunnel's own plink (a password never goes to another);
    // after each attempt that fails because the tunnel failed (nothing
    // listens, or the connection got no answer) the SSH tunnel is
    // restarted, unless another thread has restarted it since. A failure of
    // the server behind a working tunnel (it took the connection and closed
    // it), a failure that is not for want of a connection (say, a wrong
    // password), a tunnel refusal and a restart deferred by the tunnel's
    // spacing end it at once. The client
    // takes part only in the server's own password exchange, never in one
    // that would send the password in clear. Then the connection's
    // character set is set to utf8.
    virtual bool Connect(const char* host, unsigned short port, const char* user, const char* password) = 0;
    // Closes the connection; the object can Connect again.
    virtual void Close() = 0;
    virtual int SelectDb(const char* name) = 0;
    // Runs a statement; the number of affected rows (for an update, the
    // rows it matched).
    virtual int Execute(const char* sql) = 0;
    // Runs a statement and returns its whole result (a statement without
    // one gives a query whose FetchRow is false at once).
    virtual IMySqlQuery* Query(const char* sql) = 0;
    // `utf8` escaped for use between single quotes, in the character set of
    // this connection.
    virtual std::string Escape(std::string_view utf8) = 0;
    // False when not connected, or when the server's end has gone (the
    // tunnel ended): a statement sent now would be lost.
    virtual bool IsOpen() = 0;
    // True when the connected server is MariaDB, which runs compound
    // statements outside stored programs; false for MySQL or without a
    // connection.
    virtual bool IsMariaDb() = 0;
    // The server's id of this connection (what KILL takes); 0 without one.
    virtual unsigned long ServerThreadId() = 0;

protected:
    ~IMySQL() = default;
};

// A new connection object through the session's tunnel; null when out of
// memory.
IMySQL* CreateMySQL();
// The same through another tunnel, which must outlive it.
IMySQL* CreateMySQL(ITunnelLink& tunnel);

// Time-outs of new connections, in seconds: the connect (the server's
// greeting included), and every read and write, so that a hung tunnel fails
// a call instead of freezing its thread.
struct MySqlTimeouts {
    unsigned connect = 10;
    unsigned read = 60;
    unsigned write = 60;
};
// The same through another tunnel with time-outs of its own, not the
// program's.
IMySQL* CreateMySQL(ITunnelLink& tunnel, const MySqlTimeouts& timeouts);
void SetMySqlTimeouts(const MySqlTimeouts& timeouts);
MySqlTimeouts GetMySqlTimeouts();

// True for the client errors that mean "no connection to the server"
// (2002, 2003, 2006, 2013), the only ones a tunnel restart can mend.
bool IsConnectionFailure(int code);
// True for the server's errors after which it has rolled a transaction back
// for a lock: a deadlock (1213) and a lock-wait time-out (1205).
bool IsLockRefusal(int code);

// Holds an object released through its own Release.
template <class Interface>
class CInterfacePtr {
public:
    CInterfacePtr() = default;
    explicit CInterfacePtr(Interface* p) : p_(p) {}
    ~CInterfacePtr() { Release(); }
    CInterfacePtr(const CInterfacePtr&) = delete;
    CInterfacePtr& operator=(const CInterfacePtr&) = delete;

    void Attach(Interface* p)
    {
        Release();
        p_ = p;
    }
    void Release()
    {
        if (p_)
            p_->Release();
        p_ = nullptr;
    }
    Interface* operator->() const { return p_; }
    Interface& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    Interface* p_ = nullptr;
};
