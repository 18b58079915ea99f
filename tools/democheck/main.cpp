// The demo's headless check: starts the program as it starts for a user,
// saves the account through the sign-in dialog's add button, signs in with
// it by a double click on its row and waits for the session to load. With
// --query it then selects the category in the tree, clicks 开始查询, waits
// for the run to end and prints the monitor's rows as shown, columns 1-8
// separated by tabs. With --inclusion it opens the inclusion check, gives
// the query sheet the file's URLs (one a line; with --keywords the file's
// keywords line by line beside them on the page 排名), confirms, clicks
// 收录检测, waits for the check to end and prints the list's rows as shown,
// columns 1-6 separated by tabs, and the caption bar's summary; --export
// then writes the report through 导出报表, the file dialog answered with
// the path. The files are UTF-8. Any message box the program would show
// counts as a failure and is printed instead. Connection and search-host
// settings come from the environment, as for the program.
//
//   vorn-demo-check GROUP-ID ACCOUNT [--query CATEGORY]
//                   [--inclusion URLS-FILE [--keywords KEYWORDS-FILE] [--export OUT.xlsx]] < password
#include "DemoSteps.h"
#include "MessageBox.h"
#include "VornApp.h"

#include <QApplication>
#include <QFile>

#include <iostream>
#include <optional>
#include <string>
#include <utility>

namespace {

constexpr char kUsage[] = "usage: vorn-demo-check GROUP-ID ACCOUNT [--query CATEGORY]\n"
                          "       [--inclusion URLS-FILE [--keywords KEYWORDS-FILE] [--export OUT.xlsx]] < password\n";

struct Arguments {
    std::string groupId;
    std::string account;
    std::string password;
    std::string category;     // empty: no query
    std::string urlFile;      // empty: no inclusion check
    std::string keywordFile;  // empty: URLs only
    std::string reportPath;   // empty: no report
};

std::string Arguments::*OptionValue(const std::string& option)
{
    if (option == "--query")
        return &Arguments::category;
    if (option == "--inclusion")
        return &Arguments::urlFile;
    if (option == "--keywords")
        return &Arguments::keywordFile;
    if (option == "--export")
        return &Arguments::reportPath;
    return nullptr;
}

std::optional<Arguments> ParseArguments(int argc, char** argv)
{
    if (argc < 3 || argc % 2 == 0)
        return std::nullopt;
    Arguments arguments;
    arguments.groupId = argv[1];
    arguments.account = argv[2];
    for (int i = 3; i + 1 < argc; i += 2) {
        std::string Arguments::*value = OptionValue(argv[i]);
        if (!value || argv[i + 1][0] == '\0')
            return std::nullopt;
        arguments.*value = argv[i + 1];
    }
    const bool inclusionOptions = !arguments.keywordFile.empty() || !arguments.reportPath.empty();
    if (inclusionOptions && arguments.urlFile.empty())
        return std::nullopt;
    return arguments;
}

// The file's lines without their line ends; nullopt when it cannot be read.
std::optional<QStringList> ReadLines(const std::string& path)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.pop_back();
    return lines;
}

void PrintRows(const std::vector<QStringList>& rows)
{
    for (const QStringList& row : rows)
        std::cout << row.join(QLatin1Char('\t')).toStdString() << "\n";
}

// The inclusion check's input, read before the program starts.
struct InclusionInput {
    QStringList urls;
    QStringList keywords;
};

std::optional<InclusionInput> ReadInclusionInput(const Arguments& arguments)
{
    InclusionInput input;
    for (auto [path, lines] : {std::pair{&arguments.urlFile, &input.urls}, {&arguments.keywordFile, &input.keywords}}) {
        if (path->empty())
            continue;
        std::optional<QStringList> read = ReadLines(*path);
        if (!read) {
            std::cerr << "demo check: cannot read " << *path << "\n";
            return std::nullopt;
        }
        *lines = std::move(*read);
    }
    return input;
}

bool RunInclusionCheck(DemoSteps& steps, const Arguments& arguments, const InclusionInput& input)
{
    if (!steps.RunInclusionCheck(input.urls, input.keywords))
        return false;
    std::cout << "demo check: inclusion check of " << input.urls.size() << " URLs" << std::endl;
    PrintRows(steps.InclusionRows());
    std::cout << "demo check: caption bar: " << steps.CaptionText().trimmed().toStdString() << std::endl;
    if (arguments.reportPath.empty())
        return true;
    if (!steps.ExportInclusionReport(QString::fromLocal8Bit(arguments.reportPath)))
        return false;
    std::cout << "demo check: report written" << std::endl;
    return true;
}

bool RunSteps(DemoSteps& steps, const Arguments& arguments, const InclusionInput& input)
{
    if (!steps.SignIn(arguments.groupId, arguments.account, arguments.password))
        return false;
    std::cout << "demo check: signed in as " << steps.SignedInAs() << std::endl;
    if (!arguments.category.empty()) {
        if (!steps.OpenCategory(QString::fromLocal8Bit(arguments.category)) || !steps.RunQuery())
            return false;
        PrintRows(steps.Rows());
    }
    return arguments.urlFile.empty() || RunInclusionCheck(steps, arguments, input);
}

} // namespace

int main(int argc, char** argv)
{
    // Read before Qt takes the options it knows out of argv.
    std::optional<Arguments> arguments = ParseArguments(argc, argv);
    if (!arguments) {
        std::cerr << kUsage;
        return 2;
    }
    const std::optional<InclusionInput> input = ReadInclusionInput(*arguments);
    if (!input)
        return 1;
    std::getline(std::cin, arguments->password);

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vorn"));
    MessageBoxRecorder boxes;
    CVornApp app;
    if (!app.InitInstance()) {
        std::cerr << "demo check: the program did not start\n";
        return 1;
    }
    int status = 0;
    {
        DemoSteps steps(app, boxes);
        if (!RunSteps(steps, *arguments, *input)) {
            std::cerr << "demo check: " << steps.Failure() << "\n";
            status = 1;
        }
    }
    app.ExitInstance();
    return status;
}
