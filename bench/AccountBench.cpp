// An organisation of 5,000 departments and 20,000 users: the department
// tree's build, the users load of the top department, and the account
// window's first paint of them. The tree build and the paint run on the UI
// thread; the longer of them is the worst stall a user sees.
#include "AccountManagerWnd.h"
#include "DBConnection.h"
#include "DBSession.h"
#include "DepartmentPane.h"
#include "ScratchDatabase.h"
#include "StackBench.h"

#include <QApplication>
#include <QPixmap>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace {

constexpr int kDepartments = 5000;
constexpr int kUsers = 20000;

double MillisecondsOf(auto&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Department 1 is the top and department id > 1 hangs below (id + 2) / 4,
// so the tree is about seven levels deep; user u belongs to department
// u % kDepartments + 1.
void Fill(ScratchDatabase& db)
{
    for (int first = 1; first <= kDepartments; first += 1000) {
        std::string sql = "insert into department (ID, departmentname, parentid) values ";
        for (int id = first; id < first + 1000; ++id)
            sql += (id > first ? "," : "") + ("(" + std::to_string(id) + ", '部门" + std::to_string(id) + "', " +
                                              std::to_string(id == 1 ? 0 : (id + 2) / 4) + ")");
        db.Exec(sql);
    }
    for (int first = 0; first < kUsers; first += 1000) {
        std::string sql = "insert into user (userid, departmentid, pwd, realname, mobile) values ";
        for (int u = first; u < first + 1000; ++u)
            sql += (u > first ? "," : "") + ("('user" + std::to_string(u) + "', " +
                                             std::to_string(u % kDepartments + 1) + ", 'p', '员工', '13800000000')");
        db.Exec(sql);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return RunWithStack([](const StackEnv& env) {
        ScratchDatabase db(env);
        Fill(db);

        std::vector<DepartmentRecord> departments;
        const double read = MillisecondsOf([&] { CDBSession().getDepartment(departments); });
        CMyMFCShellTreeCtrl tree(CMyMFCShellTreeCtrl::kDepartmentTree);
        DepartmentPane pane;
        pane.SetTree(&tree);
        const double build = MillisecondsOf([&] { pane.Fill(departments); });

        std::vector<UserRecord> users;
        const double load = MillisecondsOf([&] { CDBConnection().getUsersByDeptID(1, users); });
        CAccountManagerWnd window(0);
        window.resize(1200, 800);
        window.show();
        const double paint = MillisecondsOf([&] {
            window.SetDepartmentNames(pane.Names());
            window.LoadAccountList(std::move(users));
            window.grab();
        });

        std::printf("departments read (worker)       %8.1f ms  (%zu)\n", read, departments.size());
        std::printf("department tree build (UI)      %8.1f ms\n", build);
        std::printf("users load of the top (worker)  %8.1f ms  (%d rows)\n", load, window.RowCount());
        std::printf("account window first paint (UI) %8.1f ms\n", paint);
        std::printf("worst UI stall                  %8.1f ms\n", std::max(build, paint));
    });
}
