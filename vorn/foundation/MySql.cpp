#include "MySql.h"

#include "MyString.h"
#include "Tunnel.h"

#include <errmsg.h>
#include <mysql.h>
#include <mysqld_error.h>
#include <poll.h>

#include <chrono>
#include <mutex>
#include <new>
#include <optional>

using MYSTRING_QV::CMyString;

CMySQLError::CMySQLError(const wchar_t* text, int errorCode)
    : message(CMyString::FromWide(text)), code(errorCode)
{
}

bool IsConnectionFailure(int code)
{
    return code == CR_CONNECTION_ERROR || code == CR_CONN_HOST_ERROR || code == CR_SERVER_GONE_ERROR ||
           code == CR_SERVER_LOST;
}

bool IsLockRefusal(int code) { return code == ER_LOCK_WAIT_TIMEOUT || code == ER_LOCK_DEADLOCK; }

namespace {

constexpr int kConnectAttempts = 4;
// The one password exchange the client takes part in: the one the server's
// accounts use. A listener that asks for another (the clear-text one, say)
// gets nothing.
constexpr char kAllowedAuthentication[] = "mysql_native_password";

struct TimeoutSetting {
    std::mutex lock;
    MySqlTimeouts timeouts;
};

TimeoutSetting& Timeouts()
{
    static TimeoutSetting setting;
    return setting;
}

class CMySQLQuery final : public IMySqlQuery {
public:
    explicit CMySQLQuery(MYSQL_RES* result) : result_(result) {}

    void Release() override
    {
        if (result_)
            mysql_free_result(result_);
        delete this;
    }

    bool FetchRow() override
    {
        row_ = result_ ? mysql_fetch_row(result_) : nullptr;
        return row_ != nullptr;
    }

    int FieldCount() override { return result_ ? static_cast<int>(mysql_num_fields(result_)) : 0; }

    const char* GetField(unsigned index) override
    {
        if (!row_)
            return "";
        if (index >= static_cast<unsigned>(FieldCount()))
            throw CMySQLError(L"列索引号越界", 0);
        return row_[index] ? row_[index] : "";
    }

private:
    ~CMySQLQuery() = default;

    MYSQL_RES* result_;
    MYSQL_ROW row_ = nullptr;
};

class CMySQL final : public IMySQL {
public:
    CMySQL(ITunnelLink& tunnel, std::optional<MySqlTimeouts> timeouts) : tunnel_(tunnel), timeouts_(timeouts)
    {
        mysql_init(&mysql_);
    }

    void Release() override
    {
        mysql_close(&mysql_);
        delete this;
    }

    bool Connect(const char* host, unsigned short port, const char* user, const char* password) override
    {
        for (int attempt = 1;; ++attempt) {
            Close();
            const ITunnelLink::State tunnel = tunnel_.Inspect(port);
            if (tunnel.listener == PortListener::Other)
                throw CMySQLError(TunnelRefusalText(TunnelStart::PortTaken, port).c_str(), kTunnelRefusedError);
            CMySQLError failure(L"SSH 隧道没有打开，无法连接数据库。", kTunnelClosedError);
            if (tunnel.listener == PortListener::Owner) {
                const auto started = std::chrono::steady_clock::now();
                if (ConnectOnce(host, port, user, password))
                    break;
                failure = LastError();
                if (!IsConnectionFailure(failure.code) ||
                    AnsweredByTunnel(failure.code, std::chrono::steady_clock::now() - started))
                    throw failure;
            }
            const TunnelStart restart = tunnel_.Restart(tunnel.generation);
            if (IsRefusal(restart))
                throw CMySQLError(TunnelRefusalText(restart, port).c_str(), kTunnelRefusedError);
            if (restart == TunnelStart::Deferred || attempt == kConnectAttempts)
                throw failure;
        }
        // Also tells the client library the character set, so that Escape
        // works in the one the server reads.
        if (mysql_set_character_set(&mysql_, "utf8") != 0)
            throw LastError();
        return true;
    }

    // Leaves a fresh handle behind, so that nothing is ever closed twice and
    // a statement after Close fails cleanly.
    void Close() override
    {
        mysql_close(&mysql_);
        mysql_init(&mysql_);
    }

    int SelectDb(const char* name) override
    {
        if (mysql_select_db(&mysql_, name) != 0)
            throw LastError();
        return 1;
    }

    int Execute(const char* sql) override
    {
        Send(sql);
        // A statement that returned rows anyway must not leave them pending.
        if (MYSQL_RES* unwanted = mysql_store_result(&mysql_))
            mysql_free_result(unwanted);
        return static_cast<int>(mysql_affected_rows(&mysql_));
    }

    IMySqlQuery* Query(const char* sql) override
    {
        Send(sql);
        MYSQL_RES* result = mysql_store_result(&mysql_);
        if (!result && mysql_field_count(&mysql_) != 0)
            throw LastError();  // the rows were lost on their way, not absent
        IMySqlQuery* query = new (std::nothrow) CMySQLQuery(result);
        if (!query && result)
            mysql_free_result(result);
        return query;
    }

    std::string Escape(std::string_view utf8) override
    {
        std::string escaped(utf8.size() * 2 + 1, '\0');
        escaped.resize(mysql_real_escape_string(&mysql_, escaped.data(), utf8.data(), utf8.size()));
        return escaped;
    }

    bool IsMariaDb() override
    {
        const char* version = mysql_get_server_info(&mysql_);
        return version && std::string_view(version).find("MariaDB") != std::string_view::npos;
    }

    unsigned long ServerThreadId() override { return mysql_thread_id(&mysql_); }

    bool IsOpen() override
    {
        const my_socket socket = mysql_get_socket(&mysql_);
        if (socket == MARIADB_INVALID_SOCKET)
            return false;
        // Between statements the server sends nothing: anything to read is
        // the end of the connection (or an error sent before it).
        pollfd end{socket, POLLIN | POLLRDHUP, 0};
        return poll(&end, 1, 0) == 0;
    }

private:
    ~CMySQL() = default;

    bool ConnectOnce(const char* host, unsigned short port, const char* user, const char* password)
    {
        const MySqlTimeouts timeouts = TimeoutsInForce();
        const my_bool clearText = 0;
        mysql_options(&mysql_, MYSQL_OPT_CONNECT_TIMEOUT, &timeouts.connect);
        mysql_options(&mysql_, MYSQL_OPT_READ_TIMEOUT, &timeouts.read);
        mysql_options(&mysql_, MYSQL_OPT_WRITE_TIMEOUT, &timeouts.write);
        mysql_options(&mysql_, MYSQL_ENABLE_CLEARTEXT_PLUGIN, &clearText);
        mysql_options(&mysql_, MARIADB_OPT_RESTRICTED_AUTH, kAllowedAuthentication);
        // An update counts the rows it matched, also those it left as they
        // were: a save of unchanged values is not taken for a row gone.
        return mysql_real_connect(&mysql_, host, user, password, nullptr, port, nullptr, CLIENT_FOUND_ROWS) !=
               nullptr;
    }

    // The tunnel took the connection and its far end closed it before the
    // time-out: plink and the SSH side work, and what failed is the server
    // behind them, which a new plink would not bring back. A connection
    // refused (nothing listens) or one that got no answer at all is the
    // tunnel's own failure.
    bool AnsweredByTunnel(int code, std::chrono::steady_clock::duration took) const
    {
        const auto timeout = std::chrono::seconds(TimeoutsInForce().connect);
        return (code == CR_SERVER_LOST || code == CR_SERVER_GONE_ERROR) && took < timeout * 9 / 10;
    }

    void Send(const char* sql)
    {
        if (mysql_real_query(&mysql_, sql, std::char_traits<char>::length(sql)) != 0)
            throw LastError();
    }

    CMySQLError LastError()
    {
        return CMySQLError(CMyString::Utf8ToAnsi(mysql_error(&mysql_)).c_str(), static_cast<int>(mysql_errno(&mysql_)));
    }

    MySqlTimeouts TimeoutsInForce() const { return timeouts_ ? *timeouts_ : GetMySqlTimeouts(); }

    MYSQL mysql_;
    ITunnelLink& tunnel_;
    const std::optional<MySqlTimeouts> timeouts_;  // else the program's
};

} // namespace

IMySQL* CreateMySQL() { return CreateMySQL(SessionTunnel()); }

IMySQL* CreateMySQL(ITunnelLink& tunnel) { return new (std::nothrow) CMySQL(tunnel, std::nullopt); }

IMySQL* CreateMySQL(ITunnelLink& tunnel, const MySqlTimeouts& timeouts)
{
    return new (std::nothrow) CMySQL(tunnel, timeouts);
}

void SetMySqlTimeouts(const MySqlTimeouts& timeouts)
{
    std::lock_guard guard(Timeouts().lock);
    Timeouts().timeouts = timeouts;
}

MySqlTimeouts GetMySqlTimeouts()
{
    std::lock_guard guard(Timeouts().lock);
    return Timeouts().timeouts;
}
