#include "ExportedKeywords.h"

#include "ADOConnection.h"
#include "CodePage.h"

std::vector<std::string> ReadExportedKeywords(const std::string& path)
{
    auto gbk = [](const wchar_t* text) { return codepage::WideToAnsi(text); };
    ADOConnectionPtr connection(CreateADOConnection());
    if (!connection->Open(kExcel12XmlConnection, path.c_str()))
        return {};
    ADORecordSetPtr names(connection->OpenRecordset(gbk(L"SELECT 关键词 FROM [Sheet1$]").c_str()));
    std::vector<std::string> read;
    for (; names && !names->IsEOF(); names->MoveNext())
        read.push_back(codepage::WideToUtf8(codepage::AnsiToWide(names->GetFieldValue(gbk(L"关键词").c_str()))));
    return read;
}
