#include "AccountManagerDlg.h"

#include "AccoutProgress.h"
#include "AppTitle.h"
#include "AppFolder.h"
#include "CodePage.h"
#include "DBConnection.h"
#include "ErrorKinds.h"
#include "LogRecord.h"
#include "LoginDlg.h"
#include "MediaLib.h"
#include "MessageBox.h"
#include "Messages.h"
#include "MyListCtrl.h"
#include "MySql.h"
#include "ProgramFolder.h"
#include "Session.h"
#include "SignInLines.h"
#include "VornApp.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <deque>
#include <utility>

namespace {

constexpr wchar_t kNotice[] = L"提示";

// Why a sign-in failed, as its log line names it; the first three begin
// their boxes too, 无法连接数据库 when its error has no kind of its own
// (ErrorKinds.h).
constexpr wchar_t kWrongAccount[] = L"用户名或者密码错误";
constexpr wchar_t kNoDatabase[] = L"无法连接数据库";
constexpr wchar_t kBadProfile[] = L"服务器返回信息错误";
constexpr wchar_t kCancelled[] = L"已取消";
constexpr wchar_t kNoProfile[] = L"无法读取连接配置";
constexpr wchar_t kPasswordUnsendable[] = L"密码中含有系统不支持的字符";
constexpr wchar_t kNoLoginThread[] = L"无法启动登录线程";

// A database or tunnel error of a sign-in: the sentence of its kind, else
// that the database could not be reached, with the server's text under it.
std::wstring SignInErrorText(int code, const std::wstring& text)
{
    if (ErrorKindSentence(code).empty())
        return std::wstring(kNoDatabase) + L"\n" + text;
    return ErrorReasonText(code, text);
}

QString FromUtf8(const std::string& text)
{
    return QString::fromStdString(text);
}

std::string ListText(const CMyListCtrl& list, int row, int column)
{
    return row < 0 ? std::string() : WideToUtf8(list.GetItemText(row, column).toStdWString().c_str());
}

// The dialog's convention: the group id and the account name, byte for
// byte, name a saved account.
bool HasPair(const AccountRecord& account, std::string_view groupId, std::string_view name)
{
    return std::string_view(account.GroupID) == groupId && std::string_view(account.Account) == name;
}

std::deque<AccountRecord> SavedAccounts()
{
    std::deque<AccountRecord> accounts;
    AccountStore::Instance()->LoadAccounts(accounts);
    return accounts;
}

// A maximised frame fills its screen's free area once the window manager
// has placed it; at start-up the dialog is shown before that has happened.
QPoint FrameCentre(const QWidget& frame)
{
    if (frame.isMaximized() && frame.screen())
        return frame.screen()->availableGeometry().center();
    return frame.frameGeometry().center();
}

} // namespace

CAccountManagerDlg::CAccountManagerDlg(CVornApp& app, QWidget* mainFrame, HWND mainFrameHandle)
    : CVornDialog(mainFrame), app_(app), mainFrame_(mainFrameHandle),
      port_(new MessagePort(this, [this](Message& message) { return WindowProc(message); }))
{
    setWindowTitle(QStringLiteral("账号管理"));
    setModal(false);
}

CAccountManagerDlg::~CAccountManagerDlg()
{
    // A sign-in still trying ends after its running attempt, which may wait
    // on the network.
    cancel_->store(true);
    loginThread_.JoinLater();
    endThread_.JoinLater();
}

void CAccountManagerDlg::OnCreate()
{
    progress_ = new CAccoutProgress(this, Handle());
    progress_->hide();

    list_ = new CMyListCtrl(this);
    list_->SetOwner(Handle());
    list_->setFixedSize(370, 245);
    list_->InsertColumn(0, QStringLiteral("集团ID"), 80);
    list_->InsertColumn(1, QStringLiteral("账户名"), 105);
    list_->InsertColumn(2, QStringLiteral("最近登陆时间"), 185);

    const std::pair<const char*, void (CAccountManagerDlg::*)()> buttons[] = {
        {"添加账户", &CAccountManagerDlg::OnAddAccount},   // 1004
        {"编辑账户", &CAccountManagerDlg::OnEditAccount},  // 1006
        {"删除账户", &CAccountManagerDlg::OnDeleteAccount},  // 1005
        {"登录", &CAccountManagerDlg::OnLoginButton},       // 1027
        {"取消", nullptr},                                  // 1028
    };
    auto* row = new QHBoxLayout;
    for (const auto& [label, handler] : buttons) {
        auto* button = new QPushButton(QString::fromUtf8(label), this);
        button->setAutoDefault(false);
        if (handler)
            connect(button, &QPushButton::clicked, this, handler);
        else
            connect(button, &QPushButton::clicked, this, &QDialog::hide);
        row->addWidget(button);
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 7, 10, 7);
    column->addWidget(list_);
    column->addLayout(row);

    const std::string path = platform::DataFolder() + "/Account.db";
    if (!AccountStore::Instance()->Open(codepage::WideToAnsi(codepage::Utf8ToWide(path)).c_str()))
        ShowMessage(L"无法打开保存账号的文件 " + codepage::Utf8ToWide(path), kNotice);
    for (const AccountRecord& account : SavedAccounts()) {
        const int at = list_->InsertItem(list_->topLevelItemCount(), FromUtf8(account.GroupID));
        list_->SetItemText(at, 1, FromUtf8(account.Account));
        list_->SetItemText(at, 2, FromUtf8(account.LastLoginTime));
    }
}

void CAccountManagerDlg::ShowCentred()
{
    // While a sign-in runs its progress is what there is to see: this dialog
    // would cover it, and once left with 取消 leave the switch going on out
    // of sight.
    if (progress_->isVisible()) {
        progress_->raise();
        progress_->activateWindow();
        return;
    }
    adjustSize();
    Centre();
    centreWhenFramed_ = frameGeometry() == geometry();
    show();
    raise();
    activateWindow();
}

// The window with its title bar and borders in the middle of the frame.
void CAccountManagerDlg::Centre()
{
    if (const QWidget* frame = parentWidget()) {
        QRect placed = frameGeometry();
        placed.moveCenter(FrameCentre(*frame));
        move(placed.topLeft());
    }
}

// The window manager adds the frame after the first show, before the user
// can have moved the window.
void CAccountManagerDlg::moveEvent(QMoveEvent* event)
{
    CVornDialog::moveEvent(event);
    if (centreWhenFramed_ && frameGeometry() != geometry()) {
        centreWhenFramed_ = false;
        Centre();
    }
}

void CAccountManagerDlg::ShowMessage(const std::wstring& text, const std::wstring& caption)
{
    ShowMessageBox(this, text, caption);
}

LRESULT CAccountManagerDlg::WindowProc(Message& message)
{
    switch (message.id) {
    case WM_LIST_ROW_PICKED:
        OnAccountPicked(static_cast<int>(message.wParam), message.lParam == 1);
        break;
    case WM_LOGIN_PROFILE:
        OnLoginProfile(message);
        break;
    case WM_LOGIN_RESULT:
        OnLoginResult(message);
        break;
    case WM_LOGIN_STAGE:
        OnLoginStage(message);
        break;
    case WM_SIGN_IN_ENDED:
        progress_->SetStage(0);
        if (auto ended = std::exchange(exitEnded_, {}))
            ended();
        break;
    default:
        break;
    }
    return 0;
}

// ---- saved accounts ----

std::optional<AccountRecord> CAccountManagerDlg::FindSaved(const std::string& groupId,
                                                           const std::string& account) const
{
    for (const AccountRecord& saved : SavedAccounts())
        if (HasPair(saved, groupId, account))
            return saved;
    return std::nullopt;
}

bool CAccountManagerDlg::RefuseDuplicate(const AccountRecord& account)
{
    if (!FindSaved(account.GroupID, account.Account))
        return false;
    ShowMessageBox(this, L"用户已存在，请重新输入", kAppTitle);
    return true;
}

std::optional<AccountRecord> CAccountManagerDlg::RunEntryDialog(const std::wstring& title,
                                                                const AccountRecord& record)
{
    CLoginDlg entry(this);
    entry.SetTitle(title);
    entry.SetRecord(record);
    if (entry.exec() != QDialog::Accepted)
        return std::nullopt;
    return entry.Record();
}

void CAccountManagerDlg::OnAccountPicked(int row, bool doubleClick)
{
    selectedRow_ = row;
    if (auto saved = FindSaved(ListText(*list_, row, 0), ListText(*list_, row, 1)))
        currentAccount_ = *saved;
    if (doubleClick)
        OnLoginButton();
}

void CAccountManagerDlg::OnAddAccount()
{
    const auto entered = RunEntryDialog(CLoginDlg::kAddTitle, AccountRecord{});
    if (!entered || RefuseDuplicate(*entered))
        return;
    if (AccountStore::Instance()->AddAccount(*entered) == 1) {
        const int at = list_->InsertItem(list_->topLevelItemCount(), FromUtf8(entered->GroupID));
        list_->SetItemText(at, 1, FromUtf8(entered->Account));
    }
}

void CAccountManagerDlg::OnEditAccount()
{
    if (selectedRow_ == -1)
        return;
    const auto edited = RunEntryDialog(CLoginDlg::kEditTitle, currentAccount_);
    if (!edited)
        return;
    const auto saved = FindSaved(currentAccount_.GroupID, currentAccount_.Account);
    if (!saved)
        return;
    // A new name must not take the pair of another saved account.
    if (!HasPair(*edited, saved->GroupID, saved->Account) && RefuseDuplicate(*edited))
        return;
    if (AccountStore::Instance()->UpdateAccount(*edited, saved->Account.c_str(), saved->GroupID.c_str()) == 1) {
        list_->SetItemText(selectedRow_, 0, FromUtf8(edited->GroupID));
        list_->SetItemText(selectedRow_, 1, FromUtf8(edited->Account));
        list_->SetItemText(selectedRow_, 2, FromUtf8(edited->LastLoginTime));
        currentAccount_ = *edited;
    }
}

void CAccountManagerDlg::OnDeleteAccount()
{
    if (selectedRow_ == -1 || ShowMessageBox(this, L"是否要删除所选账号信息？", kAppTitle, MB_YESNO) != IDYES)
        return;
    const auto saved = FindSaved(currentAccount_.GroupID, currentAccount_.Account);
    if (saved && AccountStore::Instance()->DeleteAccount(saved->Account.c_str(), saved->GroupID.c_str()) == 1) {
        list_->DeleteItem(selectedRow_);
        list_->ClearPick();
        list_->setFocus();
        selectedRow_ = -1;
    }
}

// ---- signing in ----

void CAccountManagerDlg::OnLoginButton()
{
    // Two login threads would share the tunnel and the session's account.
    if (login_->running.load() || exitEnded_) {
        ShowMessage(L"上一次登录尚未结束，请稍后再试。", kNotice);
        return;
    }
    // The check sends the password in the program's code page, where a
    // character it lacks would become '?' and match another password.
    if (!Utf8ToAnsiExact(currentAccount_.Password)) {
        RecordFailure(currentAccount_.GroupID, currentAccount_.Account, kPasswordUnsendable);
        ShowMessage(kUnusablePassword, kNotice);
        return;
    }
    // The session ends here, whatever becomes of the new sign-in.
    if (std::exchange(signedIn_, false))
        SendMessage(mainFrame_, WM_LOGOUT_RESET);
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    ++attempt_;
    attemptGroupId_ = currentAccount_.GroupID;
    attemptAccount_ = currentAccount_.Account;
    progress_->Start(attempt_, attemptGroupId_);
    hide();
}

void CAccountManagerDlg::OnLoginProfile(Message& message)
{
    const ProfileDelivery* delivery = message.Payload<ProfileDelivery>();
    if (!delivery || delivery->attempt != attempt_ || exitEnded_)
        return;
    if (message.wParam == 3) {
        show();
        if (message.lParam == 1) {
            cancel_->store(true);
            return;
        }
        progress_->SetStage(0);
        RecordAttemptFailure(delivery->failure.empty() && progress_->IsCancelled() ? kCancelled : kNoProfile);
        if (!delivery->failure.empty())
            ShowMessage(delivery->failure, kNotice);
        return;
    }
    if (message.wParam != 1)
        return;
    // A profile that arrives after the user cancelled starts nothing.
    if (progress_->IsCancelled()) {
        RecordAttemptFailure(kCancelled);
        return;
    }

    profile_ = delivery->profile;
    if (!profile_.IsComplete()) {
        RecordAttemptFailure(kBadProfile);
        ShowMessage(std::wstring(kBadProfile) + L"！", kNotice);
        return;
    }
    currentAccount_.LastLoginTime = AnsiToUtf8(GetLocalTimeString().c_str());
    if (const auto saved = FindSaved(currentAccount_.GroupID, currentAccount_.Account);
        saved &&
        AccountStore::Instance()->UpdateAccount(currentAccount_, saved->Account.c_str(), saved->GroupID.c_str()) == 1)
        list_->SetItemText(selectedRow_, 2, FromUtf8(currentAccount_.LastLoginTime));
    progress_->SetStage(1);
    StartLogin();
}

void CAccountManagerDlg::StartLogin()
{
    login_->running = true;
    login_->endingLast = true;
    LoginRequest request{profile_, currentAccount_.Account, currentAccount_.Password};
    if (!loginThread_.Start([context = Context(), request = std::move(request), attempt = attempt_,
                             cancel = std::shared_ptr<const std::atomic<bool>>(cancel_)] {
            LoginThread(context, request, attempt, cancel);
        })) {
        login_->running = false;
        login_->endingLast = false;
        RecordAttemptFailure(kNoLoginThread);
        progress_->SetStage(0);
        show();
    }
}

CAccountManagerDlg::ThreadContext CAccountManagerDlg::Context() const
{
    return {Handle(), mainFrame_, &app_, login_};
}

// The last sign-in's work finishes through its own tunnel, or is refused
// and named in the log, before the tunnel is handed to this one; the new
// account is the program's only once its check has succeeded. The wait
// cannot be cancelled: the frame is reset before it, and what the last
// sign-in still does must end on record.
void CAccountManagerDlg::LoginThread(ThreadContext context, LoginRequest request, unsigned attempt,
                                     std::shared_ptr<const std::atomic<bool>> cancel)
{
    if (CurrentSignInBusy())
        PostMessage(context.dialog, WM_LOGIN_STAGE, 2, LPARAM(attempt));
    EndSignIn(context);
    context.state->endingLast = false;
    PostMessage(context.dialog, WM_LOGIN_STAGE, 1, LPARAM(attempt));
    LoginOutcome outcome;
    outcome.code = kLoginCancelled;
    // An exit during the wait asks for no new sign-in.
    if (!context.state->exiting.load())
        outcome = SignInWith(request, *cancel);
    if (outcome.code == kLoginSignedIn) {
        const SignInScope scope(outcome.signIn);
        if (IFetchMediaLib* media = context.app->MediaLib()) {
            try {
                media->Load();
            } catch (const CMySQLError&) {
                // The list stays empty; the keyword results then name no platform.
            }
        }
    }
    LoginReport report{attempt, outcome.user, std::move(outcome.errorText), outcome.errorCode};
    // From here on the dialog may start the next login; only copies are used.
    context.state->running = false;
    PostMessage(context.dialog, WM_LOGIN_RESULT, static_cast<WPARAM>(outcome.code), 0,
                MakePayload(std::move(report)));
}

void CAccountManagerDlg::EndThread(ThreadContext context)
{
    EndSignIn(context);
    PostMessage(context.dialog, WM_SIGN_IN_ENDED);
}

void CAccountManagerDlg::EndSignIn(const ThreadContext& context)
{
    EndCurrentSignIn(kLastSignInFinishLimit,
                     [&context](const UnfinishedWork& unfinished) { ReportUnfinished(context, unfinished); });
}

void CAccountManagerDlg::ReportUnfinished(const ThreadContext& context, const UnfinishedWork& unfinished)
{
    const SignInEnding ending = context.state->exiting.load() ? SignInEnding::kExit : SignInEnding::kSwitch;
    if (const std::string line = UnfinishedWorkLine(unfinished, ending); !line.empty())
        RecordLoss(context.app->LogLines(), context.mainFrame, line);
}

void CAccountManagerDlg::OnLoginStage(Message& message)
{
    const int stage = int(message.wParam);
    // The switch's wait is over, its losses named: the exit goes on.
    if (exitWaitsForSwitch_ && stage == 1) {
        exitWaitsForSwitch_ = false;
        StartEndForExit();
        return;
    }
    if (unsigned(message.lParam) == attempt_ && !progress_->IsCancelled() && !exitEnded_)
        progress_->SetStage(stage);
}

void CAccountManagerDlg::EndForExit(std::function<void()> ended)
{
    if (exitEnded_)
        return;
    exitEnded_ = std::move(ended);
    // A sign-in under way starts no check, or no further attempt; what it
    // still reports is dropped.
    login_->exiting = true;
    cancel_->store(true);
    ++attempt_;
    hide();
    progress_->SetStage(CAccoutProgress::kStopped);
    if (login_->running.load() && login_->endingLast.load()) {
        exitWaitsForSwitch_ = true;
        progress_->ShowStage(CAccoutProgress::kEndingForExit);
        return;
    }
    StartEndForExit();
}

void CAccountManagerDlg::StartEndForExit()
{
    if (CurrentSignInBusy())
        progress_->ShowStage(CAccoutProgress::kEndingForExit);
    if (!endThread_.Start([context = Context()] { EndThread(context); }))
        PostMessage(Handle(), WM_SIGN_IN_ENDED);
}

void CAccountManagerDlg::OnLoginResult(Message& message)
{
    const LoginReport* report = message.Payload<LoginReport>();
    if (!report || report->attempt != attempt_)
        return;
    progress_->SetStage(0);
    switch (message.wParam) {
    case kLoginSignedIn:
        // Set here, on the UI thread that reads it, not on the login thread.
        app_.SetUserInfo(report->user);
        // The session's organisation is the one signed in to, not the row
        // picked last.
        SetSessionGroupId(codepage::Utf8ToWide(attemptGroupId_));
        signedIn_ = true;
        PostMessage(mainFrame_, WM_LOGGED_IN);
        break;
    case kLoginRefused:
        RecordAttemptFailure(kWrongAccount);
        show();
        ShowMessage(std::wstring(kWrongAccount) + L"！", kNotice);
        break;
    case kLoginDatabaseError:
        // The server's text is shown, never logged: it may quote a statement
        // or the account. The server speaks English; the user is told first,
        // in the words of its kind, what failed.
        RecordAttemptFailure(kNoDatabase);
        show();
        ShowMessage(SignInErrorText(report->errorCode, codepage::Utf8ToWide(report->errorText)), kNotice);
        break;
    default:
        RecordAttemptFailure(kCancelled);
        show();
        break;
    }
}

void CAccountManagerDlg::RecordAttemptFailure(const wchar_t* reason)
{
    RecordFailure(attemptGroupId_, attemptAccount_, reason);
}

void CAccountManagerDlg::RecordFailure(const std::string& groupId, const std::string& account, const wchar_t* reason)
{
    RecordLine(app_.LogLines(), mainFrame_,
               SignInFailedLine(codepage::Utf8ToWide(account), codepage::Utf8ToWide(groupId), reason));
}
