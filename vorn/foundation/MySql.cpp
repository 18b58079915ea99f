#include "MySql.h"

#include "MyString.h"
#include "Tunnel.h"

#include <errmsg.h>
#include <mysql.h>

#include <new>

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

namespace {

constexpr int kConnectAttempts = 4;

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
    explicit CMySQL(TunnelRestart restart) : restart_(std::move(restart)) { mysql_init(&mysql_); }

    void Release() override
    {
        mysql_close(&mysql_);
        delete this;
    }

    bool Connect(const char* host, unsigned short port, const char* user, const char* password) override
    {
        for (int attempt = 1;; ++attempt) {
            Close();
            if (mysql_real_connect(&mysql_, host, user, password, nullptr, port, nullptr, 0))
                break;
            CMySQLError error = LastError();
            if (!IsConnectionFailure(error.code))
                throw error;
            restart_();
            if (attempt == kConnectAttempts)
                throw error;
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

private:
    ~CMySQL() = default;

    void Send(const char* sql)
    {
        if (mysql_real_query(&mysql_, sql, std::char_traits<char>::length(sql)) != 0)
            throw LastError();
    }

    CMySQLError LastError()
    {
        return CMySQLError(CMyString::Utf8ToAnsi(mysql_error(&mysql_)).c_str(), static_cast<int>(mysql_errno(&mysql_)));
    }

    MYSQL mysql_;
    TunnelRestart restart_;
};

} // namespace

IMySQL* CreateMySQL()
{
    return CreateMySQL([] { return StartTunnel(nullptr, 0, nullptr, nullptr, 0, nullptr); });
}

IMySQL* CreateMySQL(TunnelRestart restart) { return new (std::nothrow) CMySQL(std::move(restart)); }
