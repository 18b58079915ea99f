#pragma once

#include <cstddef>
#include <string>

// The rows of the shared database as the windows use them. Texts are in the
// program's code page; the fixed-width ones hold at most their width less
// one byte, cut at a character boundary, and always end in a NUL.

// The most characters a stored keyword holds (column word.wordname).
inline constexpr std::size_t kKeywordMaxChars = 500;

// One keyword with its results, as the keyword monitor shows it. The
// keyword is whole, up to its column's kKeywordMaxChars characters: it is
// shown, exported, edited and compared as it is stored.
struct KeywordRow {
    int wordid;
    std::string wordname;
    char infofingerprint[50];
    char infofingerprint360[50];
    char naturalrank[20];
    char promrank[20];
    char findtime[50];
    int wordtype;
    char newmedia[4096];        // pages with a fingerprint of the last seven days
    char recommendmedia[4096];  // media sites whose results had no fingerprint
};

// What the keyword engine found for a keyword, as its word row keeps it.
struct KeywordFindings {
    std::string infofingerprint;
    std::string infofingerprint360;
    std::string naturalrank;
    std::string promrank;
    std::string findtime;
};

// One domain of the competitor statistics and how often it ranks.
struct DomainCount {
    std::string domain;
    int num = 0;
};

// One keyword for which a domain ranks.
struct CompetitorRow {
    std::string wordid;
    std::string wordname;
    std::string rankposition;
    std::string grade;
    std::string baiduurl;
    std::string rawurl;
    std::string domain;
    std::string urltime;
    std::string findtime;
};

// One category of a project's tree.
struct CategoryInfo {
    int categoryid;
    char categoryname[255];
    char arrfingerprint[255];
    int parentid;
    bool ismenu;
    int wordcount;
};

// One row of table user; also the signed-in user.
struct UserRecord {
    char userid[32];
    int departmentid;
    int usertype;
    int groupid;
    char pwd[64];
    char realname[64];
    int gender;
    char mobile[15];
    char telephone[32];
    char qq[16];
    char birthday[30];
    char email[255];
    char address[255];
    char postcode[15];
    int isadmin;
    char projectincharge[255];
    int disabled;
};

struct DepartmentRecord {
    int ID;
    char departmentname[256];
    int parentid;
};

struct ProjectInfo {
    int projectid = 0;
    std::string projectname;
    std::string groupurl;
    std::string area;
    std::string shortword;
    std::string manincharge;
    std::string comment;
};

struct RuleRecord {
    int ruleid = 0;
    std::string rulename;
    std::string rulecontent;
};

// Copies `text` into a fixed-width field, cut to the field's width less one
// byte without splitting a character.
void CopyToField(char* field, std::size_t width, const std::string& text);
template <std::size_t N>
void CopyToField(char (&field)[N], const std::string& text)
{
    CopyToField(field, N, text);
}

// The length of the longest start of `text` of at most `limit` bytes that
// ends on a character boundary.
std::size_t CharacterCut(const std::string& text, std::size_t limit);
